// SPDX-License-Identifier: MIT
#pragma once
// Module1: the whole state of one program run, as plain data: the board of
// 65 squares, the move and neighbour tables, the counters and flags, and the
// statistics of the last run with live display. init_board and the
// accessibility ordering build it from values; the search gets a copy of the
// board and hands its result back; the window logic (src/ui) holds one.

#include <array>
#include <cstdint>

#include "board/ccase.h"
#include "board/squares.h"
#include "board/supervision.h"

namespace pdc {

struct KnightMove {
    std::int16_t dligne = 0;
    std::int16_t dcolonne = 0;
};

using NeighbourRow = std::array<std::int16_t, 9>;
// Squares 0..63 and the sentinel 64.
using Board = std::array<CcaseNB, 65>;
using NeighbourTable = std::array<NeighbourRow, 65>;

class Module1 {
public:
    Board cases{};
    std::array<KnightMove, 8> moves{};
    NeighbourTable nb{};

    // Run state. The two counters are whole numbers, exact however long a
    // run lasts (a 64-bit float would stop counting at 2^53).
    std::uint64_t avance = 0;
    std::uint64_t recule = 0;
    double t_start = 0.0;
    double t_elapsed = 0.0;
    std::int16_t detect_flag = 0;
    std::int16_t gradient_flag = 0;
    std::int16_t max_index = 0;
    std::int16_t realtime_flag = 0;
    std::int32_t delay_ms = 0;
    supervision run_stats;
};

// What a board set-up depends on besides the state it resets.
struct BoardSetup {
    // "favoriser les cases excentrées": each row ordered by accessibility.
    bool ordering = false;
    // The time of day the run's clock starts from.
    double time_of_day = 0.0;
};

// Rebuilds the tables of m and resets its run: counters, highest step, live
// display flag and clock. The options, the gradient flag, the delay and
// run_stats keep their values.
void init_board(Module1& m, const BoardSetup& setup);
// Marks start as step 1 of a run, the square the knight starts from.
void mark_start(Module1& m, int start);
// Reorders rows 0..63 of m.nb by ascending accessibility (stable).
void order_by_accessibility(Module1& m);

// The time from start to now, both times of day: a run is shorter than a
// day, so a run that passes midnight takes the difference modulo one day.
double elapsed_between(double start, double now);

}  // namespace pdc
