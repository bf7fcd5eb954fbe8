// SPDX-License-Identifier: MIT
#pragma once
// A second, deliberately plain implementation of the board set-up and the
// search, written line by line from the written rules with none of the
// engine's shortcuts: the dead-end test scans the whole board, the ordering
// uses a linked working list, counters are doubles tested with a 32-bit
// modulo. The differential tests run it beside the engine.

#include <array>
#include <cstdint>
#include <string>

namespace literal {

struct Square {
    short ligne = 0, colonne = 0, current = 0, origine = 0, destination = 0, contrainte = 0,
          index = 0, free = 0, nborigine = 0;
};

struct Result {
    std::array<Square, 65> cases{};
    std::array<std::array<short, 9>, 65> nb{};
    double avance = 0;
    double recule = 0;
    short max_index = 0;
    short target = 0;
    int time_refreshes = 0;
    bool gave_up = false;  // stopped by the attempt limit
};

// A run from start with the target text as the "Objectif" box holds it.
Result run(int start, const std::string& target_text, bool detection, bool ordering,
           double attempt_limit = -1);

// Only the board set-up (tables and counts).
Result build(bool ordering);

}  // namespace literal
