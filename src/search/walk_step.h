// SPDX-License-Identifier: MIT
#pragma once
// The move and the step back of the bitboard walks, written once for the
// plain walk, the walk with the dead-end test and the walk above the split
// depth of the shared search.
//
// Each takes the walk's arrays (a plain::Walk, w) and the part of its state
// that changes at every attempt (s): the free squares, the head, its depth
// and the slots still to try at it, and with numbered rows the free squares
// as board squares. The loops keep that part in a local Head so that it stays
// in registers; the walk above the split depth, which is not hot, passes the
// plain::Walk itself, whose members have the same names. Every function is
// inlined: called from a loop, it compiles to the lines it replaces.
//
// A move, from head h at step d onto the square of bit taken:
//   take   records it: destination of h, slots left at d, origine and index
//          of the new square;
//   enter  makes the square the head (it leaves the free board and goes on
//          the path as step d + 1).
// A step back (blocage):
//   give_up   frees the head and goes back to the square of the step before;
//   back_onto counts the step back onto that square and reads its slots left;
//   walk_back the two in turn until a square with a slot left.
// The walks stop when the step before is not a square of the board (the start
// of a run, or the root of a subtree, has -1 before it).
//
// A report that draws the squares as the knight moves (kDrawsLive) is told of
// each square entered and each square given up; the others compile to nothing.

#include <cstdint>

namespace pdc::step {

// The state of a loop that changes at every attempt, kept apart from the
// walk's arrays.
struct Head {
    std::uint64_t free = 0;         // bit n: square n is free
    std::uint64_t square_free = 0;  // the same as board squares (numbered rows)
    int h = 0;
    int depth = 0;
    std::uint64_t avail = 0;  // the head's slots still to try
};

template <class Report>
inline constexpr bool draws_live = requires {
    requires Report::kDrawsLive;
};

// Told nothing of the squares given up.
struct Quiet {
    void operator()(int) const {}
};

// What take leaves for the move: the new square and the slots left at h.
struct Move {
    int n;
    std::uint64_t left;
};

template <class S, class W>
[[gnu::always_inline]] inline Move take(const S& s, W& w, std::uint64_t taken) {
    const int n = __builtin_ctzll(taken);
    const std::uint64_t left = s.avail & ~((taken << 1) - 1);
    w.destination[s.h] = n;
    w.rest[s.depth] = left;
    w.origine[n] = s.h;
    w.index[n] = s.depth + 1;
    return {n, left};
}

// Squares: keep s.square_free as well (rows.square_bit gives the bit).
template <bool Squares, class Rows, class S, class W>
[[gnu::always_inline]] inline void enter(S& s, W& w, const Rows& rows, int n, std::uint64_t taken,
                                         std::uint64_t row) {
    s.free &= ~taken;
    if constexpr (Squares) s.square_free &= ~rows.square_bit(n);
    ++s.depth;
    w.path[s.depth] = n;
    s.h = n;
    s.avail = row;
}

// False when the step before is not on the board. left(h) is called first.
template <bool Squares, class Rows, class S, class W, class Left = Quiet>
[[gnu::always_inline]] inline bool give_up(S& s, const W& w, const Rows& rows, Left left = {}) {
    left(s.h);
    s.free |= std::uint64_t{1} << s.h;
    if constexpr (Squares) s.square_free |= rows.square_bit(s.h);
    --s.depth;
    s.h = w.path[s.depth];
    return static_cast<unsigned>(s.h) < 64u;
}

// True when the head has a slot left.
template <class S, class W>
[[gnu::always_inline]] inline bool back_onto(S& s, const W& w, std::uint64_t& recule) {
    ++recule;
    s.avail = w.rest[s.depth];
    return s.avail != 0;
}

// Gives the head up, and every square it steps back onto with no slot left;
// false when the walk goes back past its start.
template <bool Squares, class Rows, class S, class W, class Left = Quiet>
[[gnu::always_inline]] inline bool walk_back(S& s, const W& w, const Rows& rows,
                                             std::uint64_t& recule, Left left = {}) {
    do {
        if (!give_up<Squares>(s, w, rows, left)) [[unlikely]]
            return false;
    } while (!back_onto(s, w, recule));
    return true;
}

}  // namespace pdc::step
