#include "board/supervision.h"

#include "board/module1.h"

namespace pdc {

void supervision::set_param(const Module1& m) {
    temps = m.t_elapsed;
    av = m.avance;
    rec = m.recule;
    objectif = m.ui().text(TextBox::Text2);
}

}  // namespace pdc
