// SPDX-License-Identifier: MIT
#pragma once
// Square numbers: 0 to 63, row (ligne) times 8 plus column (colonne), row 0
// the row labelled "1" and column 0 the column labelled "A"; 64 is the
// sentinel, which is not on the board.

#include <cstdint>

namespace pdc {

inline constexpr int kSquares = 64;
inline constexpr std::int16_t kSentinel = 64;
// The step of a square that no run has entered since the board was set up.
inline constexpr std::int16_t kNotEntered = -77;
// The end of a row of the neighbour table.
inline constexpr std::int16_t kEndOfRow = -1;

constexpr bool on_board(int n) {
    return n >= 0 && n < kSquares;
}
constexpr int column_of(int n) {
    return n % 8;
}
constexpr int row_of(int n) {
    return n / 8;
}

}  // namespace pdc
