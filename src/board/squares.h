// SPDX-License-Identifier: MIT
#pragma once
// Square numbers: 0 to 63, row (ligne) times 8 plus column (colonne), row 0
// the row labelled "1" and column 0 the column labelled "A"; 64 is the
// sentinel, which is not on the board.

#include <cstdint>
#include <string>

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
// The square in that column and row (both 0 to 7).
constexpr int square_at(int column, int row) {
    return row * 8 + column;
}
// Whether a knight goes from one square to the other in one move.
constexpr bool knight_move(int from, int to) {
    const int rows = row_of(from) - row_of(to);
    const int columns = column_of(from) - column_of(to);
    return rows * rows + columns * columns == 5;  // one and two, or two and one
}
// A square's name as the board labels it, its column's letter and its row's
// digit: "a1" for 0, "h8" for 63.
inline std::string square_name(int n) {
    return {static_cast<char>('a' + column_of(n)), static_cast<char>('1' + row_of(n))};
}

}  // namespace pdc
