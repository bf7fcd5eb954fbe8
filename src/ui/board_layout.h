// SPDX-License-Identifier: MIT
#pragma once
// The board as the main window's design lays it out, in twips: where each of
// the 64 squares stands and where the 16 coordinate labels stand, with their
// captions. The Qt window places its squares and labels by this table and the
// companion command's picture draws by it, so that both show the same board.

#include <array>

#include "board/squares.h"

namespace pdc::board_layout {

inline constexpr int kLeft = 2340;           // left edge of column "A"
inline constexpr int kTop = 840;             // top edge of row "8"
inline constexpr int kSquare = 600;          // side of a square
inline constexpr int kCoordinateSide = 255;  // side of a coordinate label

struct Place {
    int left;
    int top;
};

// Square n (0..63): row "1" is the bottom row, column "A" the leftmost.
constexpr Place square_place(int n) {
    return {kLeft + kSquare * column_of(n), kTop + kSquare * (7 - row_of(n))};
}

struct Coordinate {
    int index;  // the member of the control array Label2
    char caption;
    int left;
    int top;
};

// Letters below the board, numbers to its right. "4" stands a little lower
// than an even step would put it (3480, not 3360), as in the design.
inline constexpr std::array<Coordinate, 16> kCoordinates{{
    {0, 'A', 2520, 5760},
    {15, 'B', 3120, 5760},
    {14, 'C', 3720, 5760},
    {13, 'D', 4320, 5760},
    {12, 'E', 4920, 5760},
    {11, 'F', 5520, 5760},
    {10, 'G', 6120, 5760},
    {9, 'H', 6720, 5760},
    {8, '1', 7200, 5160},
    {7, '2', 7200, 4560},
    {6, '3', 7200, 3960},
    {5, '4', 7200, 3480},
    {4, '5', 7200, 2880},
    {3, '6', 7200, 2280},
    {2, '7', 7200, 1680},
    {1, '8', 7200, 1080},
}};

// The right edge of the number column and the bottom edge of the letter row:
// with kLeft and kTop, the frame of everything the board shows.
constexpr int coordinates_right() {
    int right = 0;
    for (const Coordinate& c : kCoordinates)
        if (c.left + kCoordinateSide > right) right = c.left + kCoordinateSide;
    return right;
}
constexpr int coordinates_bottom() {
    int bottom = 0;
    for (const Coordinate& c : kCoordinates)
        if (c.top + kCoordinateSide > bottom) bottom = c.top + kCoordinateSide;
    return bottom;
}

}  // namespace pdc::board_layout
