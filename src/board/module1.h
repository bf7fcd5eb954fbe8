// SPDX-License-Identifier: MIT
#pragma once
// Module1: the whole state of one program run, as plain data: the board of
// 65 squares, the move and neighbour tables, the counters and flags, and the
// statistics of the last run with live display. The board floor's procedures
// (init_board, the accessibility ordering) work on it; the search gets a copy
// of the board and hands its result back; the window logic (src/ui) owns one
// and drives the rest.

#include <array>
#include <cstdint>

#include "board/ccase.h"
#include "board/supervision.h"
#include "form/form_ops.h"

namespace pdc {

struct KnightMove {
    std::int16_t dligne = 0;
    std::int16_t dcolonne = 0;
};

inline constexpr int kSquares = 64;
inline constexpr std::int16_t kSentinel = 64;
inline constexpr std::int16_t kNotEntered = -77;
inline constexpr std::int16_t kEndOfRow = -1;

using NeighbourRow = std::array<std::int16_t, 9>;
// Squares 0..63 and the sentinel 64.
using Board = std::array<CcaseNB, 65>;
using NeighbourTable = std::array<NeighbourRow, 65>;

class Module1 {
public:
    Board cases{};
    std::array<KnightMove, 8> moves{};
    NeighbourTable nb{};

    // Run state.
    double avance = 0.0;
    double recule = 0.0;
    double t_start = 0.0;
    double t_elapsed = 0.0;
    std::int16_t detect_flag = 0;
    std::int16_t gradient_flag = 0;
    std::int16_t max_index = 0;
    std::int16_t realtime_flag = 0;
    std::int32_t delay_ms = 0;
    supervision run_stats;
};

// Rebuilds the tables and resets the run of m; loads the option dialogs of
// ui, reads its ordering box, starts the clock and resets the counter boxes.
void init_board(Module1& m, FormOps& ui);
// Reorders rows 0..63 of m.nb by ascending accessibility (stable).
void order_by_accessibility(Module1& m);

// The time from start to now, both times of day: a run is shorter than a
// day, so a run that passes midnight takes the difference modulo one day.
double elapsed_between(double start, double now);

}  // namespace pdc
