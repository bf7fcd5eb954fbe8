// SPDX-License-Identifier: MIT
#include "ui/form_ops.h"

namespace pdc {

// The names are string literals, so callers may keep the pointers without copying or freeing them.
const char* control_name(TextBox box) {
    switch (box) {
        case TextBox::MaxIndex:
            return "Text1";
        case TextBox::Target:
            return "Text2";
        case TextBox::Forward:
            return "Text3";
        case TextBox::Back:
            return "Text4";
        case TextBox::Time:
            return "temps";
    }
    // Only a value outside the enumerators gets here; the switch has no default so that a compiler
    // can warn of a box without a name.
    return "";
}

const char* control_name(ListBox list) {
    return list == ListBox::StartRow ? "init_ligne" : "init_colonne";
}

const char* control_name(CheckBox box) {
    switch (box) {
        case CheckBox::LiveDisplay:
            return "Check1";
        case CheckBox::EarlyDetection:
            return "intelligent";
        case CheckBox::Ordering:
            return "excentre";
    }
    return "";
}

}  // namespace pdc
