// SPDX-License-Identifier: MIT
#include "cli/outputs/svg.h"

#include <cstdio>

#include "ui/board_layout.h"

namespace pdc::cli {

namespace {

// The window's design is in twips (ui/board_layout.h); the picture is in
// pixels at 96 to the inch, 15 twips a pixel, with the board's top-left corner
// at kMargin.
namespace layout = pdc::board_layout;
// Draws a board as one SVG string, converting the window's twips to pixels through x_of() and
// y_of(). svg_of() appends its layers from back to front, because SVG paints later elements over
// earlier ones: background, squares, start frame, path, captions, then coordinates. A square's
// corner comes from the window's layout, and the line and captions are placed from that corner
// plus half a side.
constexpr int kTwipsPerPixel = 15;
constexpr int kSquare = layout::kSquare / kTwipsPerPixel;
constexpr int kMargin = 8;
constexpr int kCoordinate = layout::kCoordinateSide / kTwipsPerPixel;
// Right of the number column and below the letter row.
constexpr int kWidth = (layout::coordinates_right() - layout::kLeft) / kTwipsPerPixel + 2 * kMargin;
// The span is measured from the top of the board, which y_of() puts at kMargin, and the second
// margin is the one below.
constexpr int kHeight =
    (layout::coordinates_bottom() - layout::kTop) / kTwipsPerPixel + 2 * kMargin;

// The grey of the squares' "button face" in the window.
constexpr const char* kFaceGrey = "#8c8c8c";

int x_of(int twips) {
    // The board's origin is taken off first, so a left of kLeft gives 8 and one 150 twips further
    // gives 18.
    return (twips - layout::kLeft) / kTwipsPerPixel + kMargin;
}
int y_of(int twips) {
    return (twips - layout::kTop) / kTwipsPerPixel + kMargin;
}
// Top-left corner of square n.
int square_x(int n) {
    return x_of(layout::square_place(n).left);
}
int square_y(int n) {
    return y_of(layout::square_place(n).top);
}

std::string colour(Colour c) {
    // A value with its top bit set holds no red, green and blue to read, so it gets the fixed
    // grey.
    if (c & 0x80000000u) return kFaceGrey;
    char buf[8];
    // Red sits in the lowest byte, the reverse of the written order: 0x0000ff becomes #ff0000.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu);
    return buf;
}

std::string num(int v) {
    return std::to_string(v);
}

}  // namespace

std::string xml_escaped(std::string_view s) {
    std::string o;
    // Going byte by byte works for UTF-8, whose multi-byte characters hold no ASCII bytes. An
    // apostrophe passes unchanged, so an attribute value must stand in double quotes.
    for (char c : s) {
        switch (c) {
            case '&':
                o += "&amp;";
                break;
            case '<':
                o += "&lt;";
                break;
            case '>':
                o += "&gt;";
                break;
            case '"':
                o += "&quot;";
                break;
            default:
                o += c;
        }
    }
    return o;
}

std::string svg_of(const Picture& p) {
    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(kWidth) + "\" height=\"" +
         num(kHeight) + "\" viewBox=\"0 0 " + num(kWidth) + ' ' + num(kHeight) + "\">\n";
    s += "<title>Parcours du cavalier</title>\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#d4d0c8\"/>\n";

    s += "<g stroke=\"#000\" stroke-width=\"1\">\n";
    for (int n = 0; n < 64; ++n) {
        const auto& sq = p.squares[static_cast<std::size_t>(n)];
        s += "<rect x=\"" + num(square_x(n)) + "\" y=\"" + num(square_y(n)) + "\" width=\"" +
             num(kSquare) + "\" height=\"" + num(kSquare) + "\" fill=\"" + colour(sq.back) +
             "\"/>\n";
    }
    s += "</g>\n";

    if (!p.path.empty()) {
        const int start = p.path.front();
        // The frame is inset by 2 and its 3-pixel stroke reaches 1.5 outwards, so it stays half a
        // pixel inside the square's edge.
        s += "<rect x=\"" + num(square_x(start) + 2) + "\" y=\"" + num(square_y(start) + 2) +
             "\" width=\"" + num(kSquare - 4) + "\" height=\"" + num(kSquare - 4) +
             "\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"3\"/>\n";
    }
    // A single square has no line to draw, only its start frame.
    if (p.path.size() > 1) {
        s += "<polyline fill=\"none\" stroke=\"#000\" stroke-opacity=\"0.45\" stroke-width=\"2\" "
             "stroke-linejoin=\"round\" stroke-linecap=\"round\" points=\"";
        for (std::size_t i = 0; i < p.path.size(); ++i) {
            const int n = p.path[i];
            if (i) s += ' ';
            s += num(square_x(n) + kSquare / 2) + ',' + num(square_y(n) + kSquare / 2);
        }
        s += "\"/>\n";
    }

    s += "<g font-family=\"DejaVu Sans Mono, Liberation Mono, monospace\" font-size=\"24\" "
         "font-weight=\"bold\" text-anchor=\"middle\" dominant-baseline=\"central\">\n";
    for (int n = 0; n < 64; ++n) {
        const auto& sq = p.squares[static_cast<std::size_t>(n)];
        if (sq.caption.empty()) continue;
        // The group's text-anchor and dominant-baseline make x and y the centre of the caption.
        s += "<text x=\"" + num(square_x(n) + kSquare / 2) + "\" y=\"" +
             num(square_y(n) + kSquare / 2) + "\" fill=\"" + colour(sq.fore) + "\">" +
             xml_escaped(sq.caption) + "</text>\n";
    }
    s += "</g>\n";

    s += "<g font-family=\"Liberation Sans, Arial, DejaVu Sans, sans-serif\" font-size=\"16\" "
         "font-weight=\"bold\" text-anchor=\"middle\" dominant-baseline=\"central\">\n";
    for (const layout::Coordinate& c : layout::kCoordinates) {
        s += "<text x=\"" + num(x_of(c.left) + kCoordinate / 2) + "\" y=\"" +
             num(y_of(c.top) + kCoordinate / 2) + "\">" + c.caption + "</text>\n";
    }
    s += "</g>\n</svg>\n";
    return s;
}

}  // namespace pdc::cli
