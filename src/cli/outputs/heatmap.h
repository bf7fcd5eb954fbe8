// SPDX-License-Identifier: MIT
#pragma once
// The heat map of a survey as an SVG picture: an 8x8 board for each target
// and option set, each square coloured by the forward attempts of the run
// that started there, on one logarithmic scale shared by every board, in the
// viridis palette (read alike by people with the common kinds of colour
// blindness, and in grey). A run stopped before its target is hatched, a
// square not run is left blank, and each square's <title> holds its figures
// (a browser shows it as a tooltip). The words are English and the picture is
// the same in every locale.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pdc::cli {

struct HeatSquare {
    bool run = false;  // a run started on this square
    std::uint64_t avance = 0;
    std::uint64_t recule = 0;
    int indice_max = 0;
    double days = 0;         // the elapsed time, as the run keeps it
    bool stopped = false;    // --max-attempts or a signal ended the run
    std::string stopped_by;  // what ended it: "--max-attempts", "Ctrl-C", "SIGTERM"...
};

struct HeatBoard {
    std::string target;  // as the caption shows it
    bool detection = true;
    bool ordering = true;
    std::array<HeatSquare, 64> squares{};  // square 0 = a1
};

struct HeatMap {
    std::vector<HeatBoard> boards;  // in the order of the survey
    std::size_t columns = 1;        // boards side by side: one row per target
};

// The colour of t in [0, 1] (clamped) in the viridis palette, as "#rrggbb".
std::string viridis(double t);

std::string heatmap_svg(const HeatMap& map);

}  // namespace pdc::cli
