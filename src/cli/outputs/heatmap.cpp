// SPDX-License-Identifier: MIT
#include "cli/outputs/heatmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/squares.h"
#include "cli/options/cli_options.h"
#include "cli/options/option_table.h"
#include "cli/outputs/report.h"
#include "cli/outputs/svg.h"
#include "form/convert.h"
#include "tourfile/utf8.h"

namespace pdc::cli {

namespace {

// The viridis palette at eleven evenly spaced points, from the published
// definition's values; the colours between are interpolated linearly.
struct Rgb {
    int r, g, b;
};
// Order matters: the first entry is the low end of the scale and the last the high end. Both
// viridis and the gradient of the legend treat the entries as evenly spaced.
constexpr Rgb kViridis[] = {
    {0x44, 0x01, 0x54}, {0x48, 0x25, 0x76}, {0x41, 0x44, 0x87}, {0x35, 0x60, 0x8d},
    {0x2a, 0x78, 0x8e}, {0x21, 0x90, 0x8c}, {0x22, 0xa8, 0x84}, {0x43, 0xbf, 0x71},
    {0x7a, 0xd1, 0x51}, {0xbb, 0xdf, 0x27}, {0xfd, 0xe7, 0x25},
};
constexpr int kStops = static_cast<int>(std::size(kViridis));

std::string hex(Rgb c) {
    // Exactly the hash sign, six hex digits and the closing null, so each channel must stay within
    // 0 to 255.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

// The layout, in pixels.
constexpr int kCell = 28;
constexpr int kBoard = 8 * kCell;
constexpr int kMargin = 16;
constexpr int kTitle = 36;    // the picture's title line
constexpr int kCaption = 38;  // a board's caption, above it
constexpr int kRanks = 14;    // the rank numbers, left of a board
constexpr int kFiles = 16;    // the file letters, below it
constexpr int kGap = 28;      // between two boards
// A block is a board with its labels and the gap after it: 14 + 224 + 28 = 266 pixels wide, and
// below, 38 + 224 + 16 + 28 = 306 high.
constexpr int kBlockWidth = kRanks + kBoard + kGap;
constexpr int kBlockHeight = kCaption + kBoard + kFiles + kGap;
constexpr int kBarWidth = 320;
constexpr int kBarHeight = 14;
constexpr int kLegendHeight = 100;
constexpr int kLegendWidth = 560;
constexpr const char* kBlank = "#ffffff";
constexpr const char* kGrid = "#c8c8c8";
constexpr const char* kInk = "#303030";

std::string num(int v) {
    return std::to_string(v);
}

// Text as XML character data: what could drive a terminal or is not UTF-8
// (and so could not stand in XML) escaped as the reports escape it, then the
// markup characters.
std::string xml_text(std::string_view s) {
    return xml_escaped(escaped_text(s));
}

// The largest k with 10^k <= v, and the smallest with 10^k >= v (v >= 1).
int decade_below(std::uint64_t v) {
    // Counts the divisions by ten: 999 gives 2 and 1000 gives 3.
    int k = 0;
    for (; v >= 10; v /= 10) ++k;
    return k;
}
int decade_above(std::uint64_t v) {
    // Stops at the first power that reaches v: 1000 gives 3, 1001 gives 4.
    int k = 0;
    for (std::uint64_t p = 1; p < v; p *= 10) ++k;
    return k;
}

// "1", "10", "100", "1k" ... "10P": a power of ten as the legend shows it.
std::string decade_label(int k) {
    static constexpr const char* kSuffixes[] = {"", "k", "M", "G", "T", "P", "E"};
    // Each suffix covers three decades and the rest become zeros: k = 5 is group 1 with two zeros,
    // "100k". The cap keeps the index inside the table.
    const int group = std::min(k / 3, 6);
    std::string mantissa = "1";
    mantissa.append(static_cast<std::size_t>(k - 3 * group), '0');
    return mantissa + kSuffixes[group];
}

// Forward attempts to a place on the shared scale, whole decades from lo to
// hi; 0 attempts (targets 0 and 1) sit with 1.
class Scale {
public:
    // Takes the least and greatest attempts over the squares that were run on all the boards
    // together, so one colour means the same count on each board. Attempts from 63 to 25000 give
    // the decades 1 to 5.
    explicit Scale(const HeatMap& map) {
        std::uint64_t least = 0;
        std::uint64_t most = 0;
        bool any = false;
        for (const HeatBoard& b : map.boards)
            for (const HeatSquare& sq : b.squares) {
                if (!sq.run) continue;
                const std::uint64_t a = std::max<std::uint64_t>(sq.avance, 1);
                least = any ? std::min(least, a) : a;
                most = any ? std::max(most, a) : a;
                any = true;
            }
        if (any) {
            lo_ = decade_below(least);
            hi_ = decade_above(most);
        }
        // Keeps the scale at least one decade wide, since place and write_legend divide by the
        // width. If each run took 100 attempts, both ends would be 2 and the upper one becomes 3.
        if (hi_ <= lo_) hi_ = lo_ + 1;
    }
    double place(std::uint64_t avance) const {
        const double a = static_cast<double>(std::max<std::uint64_t>(avance, 1));
        // With decades 1 to 5, 1000 attempts land at (3 - 1) / 4 = 0.5. The clamp also holds
        // counts outside the scale to its ends.
        return std::clamp((std::log10(a) - lo_) / (hi_ - lo_), 0.0, 1.0);
    }
    int lo() const { return lo_; }
    int hi() const { return hi_; }

private:
    int lo_ = 0;
    int hi_ = 1;
};

std::string on_off(bool b) {
    return b ? "on" : "off";
}

std::string tooltip(int square, const HeatSquare& sq) {
    std::string t = square_name(square) + ": ";
    if (!sq.run) return t + "not run";
    t += to_text(sq.avance) + " forward attempts (avance), " + to_text(sq.recule) +
         " steps back (recule), highest step " + num(sq.indice_max) + ", " + seconds_json(sq.days) +
         " s";
    // The name of the attempts option in stopped_by selects "stopped by"; any other text is worded
    // as an interruption.
    if (sq.stopped)
        t += (sq.stopped_by == option_name(OptionId::MaxAttempts) ? "; stopped by "
                                                                  : "; interrupted by ") +
             sq.stopped_by;
    return t;
}

// The ids "stopped" and "scale" are what the boards and the legend refer to as url(#stopped) and
// url(#scale), so they must change together. The hatch has both dark and light stripes, and so
// shows on either end of the palette.
void write_defs(std::string& s) {
    s += "<defs>\n";
    s += "<pattern id=\"stopped\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
         "patternTransform=\"rotate(45)\">"
         "<rect width=\"2\" height=\"6\" fill=\"#000000\" fill-opacity=\"0.6\"/>"
         "<rect x=\"3\" width=\"2\" height=\"6\" fill=\"#ffffff\" fill-opacity=\"0.6\"/>"
         "</pattern>\n";
    s += "<linearGradient id=\"scale\">";
    // Eleven stops fall on 0%, 10% and so on up to 100%, with no remainder in the integer
    // division.
    for (int i = 0; i < kStops; ++i)
        s += "<stop offset=\"" + num(100 * i / (kStops - 1)) + "%\" stop-color=\"" +
             hex(kViridis[i]) + "\"/>";
    s += "</linearGradient>\n</defs>\n";
}

// left and top are the corner of the whole block; x0 and y0 are the corner of the squares, past
// the rank numbers and the caption. The board needs 64 entries in squares, indexed by square
// number.
void write_board(std::string& s, const HeatBoard& b, const Scale& scale, int left, int top) {
    const int x0 = left + kRanks;
    const int y0 = top + kCaption;
    s += "<g class=\"board\">\n";
    s += "<text x=\"" + num(x0) + "\" y=\"" + num(top + 14) +
         "\" font-size=\"13\" font-weight=\"bold\" fill=\"" + kInk + "\">target " +
         xml_text(shown_text(b.target, 60)) + "</text>\n";
    s += "<text x=\"" + num(x0) + "\" y=\"" + num(top + 30) + "\" font-size=\"12\" fill=\"" + kInk +
         "\">detection " + on_off(b.detection) + ", ordering " + on_off(b.ordering) + "</text>\n";
    for (int n = 0; n < 64; ++n) {
        const HeatSquare& sq = b.squares[static_cast<std::size_t>(n)];
        const int x = x0 + kCell * column_of(n);
        // SVG's y axis points down, so the row is turned over: row 0 is drawn at the bottom, 7 *
        // 28 = 196 pixels below y0.
        const int y = y0 + kCell * (7 - row_of(n));
        const std::string at = "x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(kCell) +
                               "\" height=\"" + num(kCell) + "\"";
        s += "<rect class=\"cell\" " + at + " fill=\"" +
             (sq.run ? viridis(scale.place(sq.avance)) : kBlank) + "\" stroke=\"" + kGrid +
             "\"><title>" + xml_text(tooltip(n, sq)) + "</title></rect>\n";
        // Over the square, and let through to it the pointer that shows its title.
        if (sq.stopped)
            s += "<rect class=\"stopped\" " + at +
                 " fill=\"url(#stopped)\" pointer-events=\"none\"/>\n";
    }
    // Drawn after the squares, so the dark outline covers the pale grid lines along the edge.
    s += "<rect x=\"" + num(x0) + "\" y=\"" + num(y0) + "\" width=\"" + num(kBoard) +
         "\" height=\"" + num(kBoard) + "\" fill=\"none\" stroke=\"" + kInk + "\"/>\n";
    s += "<g font-size=\"11\" fill=\"" + std::string(kInk) +
         "\" text-anchor=\"middle\" dominant-baseline=\"central\">";
    // One pass writes a file letter and a rank number, each centred on its column or row; ranks
    // are turned over just as the squares are. The casts bring the integer sums back to
    // characters.
    for (int i = 0; i < 8; ++i) {
        s += "<text x=\"" + num(x0 + kCell * i + kCell / 2) + "\" y=\"" +
             num(y0 + kBoard + kFiles / 2) + "\">" + static_cast<char>('a' + i) + "</text>";
        s += "<text x=\"" + num(left + kRanks / 2) + "\" y=\"" +
             num(y0 + kCell * (7 - i) + kCell / 2) + "\">" + static_cast<char>('1' + i) + "</text>";
    }
    s += "</g>\n</g>\n";
}

void write_legend(std::string& s, const Scale& scale, int left, int top) {
    const int x = left + kRanks;
    s += "<g class=\"legend\" font-size=\"12\" fill=\"" + std::string(kInk) + "\">\n";
    s += "<text x=\"" + num(x) + "\" y=\"" + num(top + 10) +
         "\">forward attempts (avance) of the run from each square, logarithmic scale</text>\n";
    const int bar = top + 18;
    s += "<rect x=\"" + num(x) + "\" y=\"" + num(bar) + "\" width=\"" + num(kBarWidth) +
         "\" height=\"" + num(kBarHeight) + "\" fill=\"url(#scale)\" stroke=\"" + kInk + "\"/>\n";
    // At least 1, as the constructor of Scale sees to it, so the division for the tick positions
    // is sound.
    const int decades = scale.hi() - scale.lo();
    // Beyond eight decades every second one is labelled, and the last in any case: 0 to 9 shows 0,
    // 2, 4, 6, 8 and 9.
    const int every = decades > 8 ? 2 : 1;
    for (int k = scale.lo(); k <= scale.hi(); ++k) {
        if ((k - scale.lo()) % every != 0 && k != scale.hi()) continue;
        // Multiplying before dividing keeps the fraction: on decades 1 to 5, the tick for 2 lies
        // 320 * 1 / 4 = 80 pixels along the bar.
        const int tx = x + kBarWidth * (k - scale.lo()) / decades;
        s += "<line x1=\"" + num(tx) + "\" y1=\"" + num(bar + kBarHeight) + "\" x2=\"" + num(tx) +
             "\" y2=\"" + num(bar + kBarHeight + 4) + "\" stroke=\"" + kInk + "\"/>";
        s += "<text x=\"" + num(tx) + "\" y=\"" + num(bar + kBarHeight + 16) +
             "\" text-anchor=\"middle\">" + decade_label(k) + "</text>\n";
    }
    const int samples = bar + kBarHeight + 34;
    // Begins with the quote that closes the x attribute, so it must directly follow the x value.
    const std::string box = "\" y=\"" + num(samples) + "\" width=\"" + num(kBarHeight) +
                            "\" height=\"" + num(kBarHeight) + "\"";
    // The sample is drawn as on a board: a filled square first, then the hatch over it.
    s += "<rect x=\"" + num(x) + box + " fill=\"" + viridis(1) + "\" stroke=\"" + kGrid +
         "\"/><rect x=\"" + num(x) + box + " fill=\"url(#stopped)\"/>";
    s += "<text x=\"" + num(x + kBarHeight + 6) + "\" y=\"" + num(samples + 11) +
         "\">stopped before the target (--max-attempts or Ctrl-C)</text>\n";
    const int blank = x + 380;
    s += "<rect x=\"" + num(blank) + box + " fill=\"" + kBlank + "\" stroke=\"" + kGrid + "\"/>";
    s += "<text x=\"" + num(blank + kBarHeight + 6) + "\" y=\"" + num(samples + 11) +
         "\">not run</text>\n";
    s += "</g>\n";
}

}  // namespace

// Finds the two neighbouring palette entries and blends each channel. For t = 0.25 the position is
// 2.5, halfway between entries 2 and 3, which gives #3b528a.
std::string viridis(double t) {
    // NaN is replaced first because clamp would let it through, and converting it to int is
    // undefined.
    const double at = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0) * (kStops - 1);
    // At t = 1 the position is 10; holding the index at 9 leaves entry i + 1 inside the table, and
    // the fraction of 1 selects it fully.
    const int i = std::min(static_cast<int>(at), kStops - 2);
    const double f = at - i;
    auto mix = [f](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
    const Rgb& a = kViridis[i];
    const Rgb& b = kViridis[i + 1];
    return hex({mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)});
}

// Builds the scale from the whole map before drawing, then works out the picture's size and writes
// the parts from back to front: SVG paints in document order, so the white background must precede
// the boards.
std::string heatmap_svg(const HeatMap& map) {
    const Scale scale(map);
    // A column count of 0 is taken as 1, since it divides below.
    const auto columns = static_cast<int>(std::max<std::size_t>(map.columns, 1));
    // Rounds up, so a part-filled last row gets its space: 5 boards in 2 columns need 6 / 2 = 3
    // rows.
    const auto rows = static_cast<int>((map.boards.size() + static_cast<std::size_t>(columns) - 1) /
                                       static_cast<std::size_t>(columns));
    const int grid_top = kMargin + kTitle;
    const int legend_top = grid_top + rows * kBlockHeight;
    // The gap after the last column is not counted. One column takes 32 + 266 - 28 = 270 pixels,
    // less than the 592 of the legend with its margins, so the legend sets the width there.
    const int width =
        std::max(kMargin * 2 + columns * kBlockWidth - kGap, kMargin * 2 + kLegendWidth);
    const int height = legend_top + kLegendHeight;

    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" +
         num(height) + "\" viewBox=\"0 0 " + num(width) + ' ' + num(height) +
         "\" font-family=\"DejaVu Sans, Liberation Sans, Arial, sans-serif\">\n";
    s += "<title>Parcours du cavalier: forward attempts of the run from each start "
         "square</title>\n";
    write_defs(s);
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    s += "<text x=\"" + num(kMargin) + "\" y=\"" + num(kMargin + 16) +
         "\" font-size=\"16\" font-weight=\"bold\" fill=\"" + kInk +
         "\">Knight's tour: forward attempts of the run from each start square</text>\n";
    for (std::size_t i = 0; i < map.boards.size(); ++i) {
        // Boards fill row by row: with 3 columns, the board at index 5 goes to column 2 of row 1.
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        write_board(s, map.boards[i], scale, kMargin + column * kBlockWidth,
                    grid_top + row * kBlockHeight);
    }
    write_legend(s, scale, kMargin, legend_top);
    s += "</svg>\n";
    return s;
}

}  // namespace pdc::cli
