// SPDX-License-Identifier: MIT
#include "cli/svg.h"

#include <cstdio>

namespace pdc::cli {

namespace {

// The window's design is in twips; the picture is in pixels at 96 to the
// inch, 15 twips a pixel, with the board's top-left corner (2340, 840 in the
// window) at kMargin.
constexpr int kTwipsPerPixel = 15;
constexpr int kBoardLeft = 2340;
constexpr int kBoardTop = 840;
constexpr int kSquare = 600 / kTwipsPerPixel;
constexpr int kMargin = 8;
constexpr int kCoordinate = 255 / kTwipsPerPixel;
// Right of the number column (7200 + 255) and below the letter row (5760 + 255).
constexpr int kWidth = (7455 - kBoardLeft) / kTwipsPerPixel + 2 * kMargin;
constexpr int kHeight = (6015 - kBoardTop) / kTwipsPerPixel + 2 * kMargin;

// The grey of the squares' "button face" in the window.
constexpr const char* kFaceGrey = "#8c8c8c";

struct Coordinate {
    char caption;
    int left, top;  // twips, as in the window
};
// The window's coordinate labels, "4" a little lower than an even step would
// put it, as in the design.
constexpr Coordinate kCoordinates[] = {
    {'A', 2520, 5760}, {'B', 3120, 5760}, {'C', 3720, 5760}, {'D', 4320, 5760},
    {'E', 4920, 5760}, {'F', 5520, 5760}, {'G', 6120, 5760}, {'H', 6720, 5760},
    {'1', 7200, 5160}, {'2', 7200, 4560}, {'3', 7200, 3960}, {'4', 7200, 3480},
    {'5', 7200, 2880}, {'6', 7200, 2280}, {'7', 7200, 1680}, {'8', 7200, 1080},
};

int x_of(int twips) {
    return (twips - kBoardLeft) / kTwipsPerPixel + kMargin;
}
int y_of(int twips) {
    return (twips - kBoardTop) / kTwipsPerPixel + kMargin;
}
// Top-left corner of square n: row "1" at the bottom, column "A" at the left.
int square_x(int n) {
    return kMargin + kSquare * (n % 8);
}
int square_y(int n) {
    return kMargin + kSquare * (7 - n / 8);
}

// Any system colour comes out as the face grey, whichever one it names. Otherwise red is in the
// low byte, the reverse of SVG's order, so the bytes are taken from the low end up: 0x030201 gives
// "#010203".
std::string colour(Colour c) {
    if (c & 0x80000000u) return kFaceGrey;
    // Room for '#', six hex digits and the closing zero; each part is masked to one byte, so it
    // never takes more than two digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu);
    return buf;
}

// Captions are step numbers; anything else is escaped all the same.
std::string escaped(const std::string& s) {
    std::string o;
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
            default:
                o += c;
        }
    }
    return o;
}

std::string num(int v) {
    return std::to_string(v);
}

}  // namespace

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
        s += "<rect x=\"" + num(square_x(start) + 2) + "\" y=\"" + num(square_y(start) + 2) +
             "\" width=\"" + num(kSquare - 4) + "\" height=\"" + num(kSquare - 4) +
             "\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"3\"/>\n";
    }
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
        s += "<text x=\"" + num(square_x(n) + kSquare / 2) + "\" y=\"" +
             num(square_y(n) + kSquare / 2) + "\" fill=\"" + colour(sq.fore) + "\">" +
             escaped(sq.caption) + "</text>\n";
    }
    s += "</g>\n";

    s += "<g font-family=\"Liberation Sans, Arial, DejaVu Sans, sans-serif\" font-size=\"16\" "
         "font-weight=\"bold\" text-anchor=\"middle\" dominant-baseline=\"central\">\n";
    for (const Coordinate& c : kCoordinates) {
        s += "<text x=\"" + num(x_of(c.left) + kCoordinate / 2) + "\" y=\"" +
             num(y_of(c.top) + kCoordinate / 2) + "\">" + c.caption + "</text>\n";
    }
    s += "</g>\n</svg>\n";
    return s;
}

}  // namespace pdc::cli
