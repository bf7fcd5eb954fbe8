// SPDX-License-Identifier: MIT
#pragma once
// The board as an SVG picture: the 64 squares as the window shows them at
// the end (caption, number colour, square colour), the coordinates beside
// them as the window places them, the start square marked and the knight's
// path as a line through the centres of its squares. The picture holds no
// text in the user's language, so it is the same in every locale.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ui/form_ops.h"

namespace pdc::cli {

struct Picture {
    struct Square {
        std::string caption;
        Colour fore = kWhite;
        Colour back = kButtonFace;
    };
    std::array<Square, 64> squares{};  // square 0 = A1
    std::vector<int> path;             // squares in step order; the first is the start
};

std::string svg_of(const Picture& p);

// Text as XML character data or an attribute value: &, <, > and " escaped.
// Captions are step numbers; anything else is escaped all the same.
std::string xml_escaped(std::string_view s);

}  // namespace pdc::cli
