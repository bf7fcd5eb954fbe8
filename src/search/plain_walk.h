// SPDX-License-Identifier: MIT
#pragma once
// The plain search (no dead-end test) on bitboards, as a walk that can stop at
// the top of any iteration and go on later from there.
//
// Walk holds everything the loop keeps between two iterations: the free
// squares as one word, the head, its depth and the slots still to try at it,
// the counters, and per square the fields the loop writes plus the slots left
// at each square of the path. Keeping it in one object is what lets the same
// loop run a whole search, the first attempts of a long one, or one subtree of
// it on another thread. The walk with the dead-end test (detect_walk.h) keeps
// its state in the same object.
//
// The bitboards need the slots of a row to come in ascending bit order. With
// the rows as init_board builds them (each square's knight moves in ascending
// square order) the bits are the squares themselves (KnightRows). The
// accessibility ordering sorts every row by one key, the count of the square
// a slot leads to, so one numbering of the squares by that key puts every
// row in ascending order again (NumberedRows): the walks then run on the
// squares' numbers, and the caller maps the fields back to squares at the end.
//
// A walk ends when the target is reached, when it steps back past the square
// it started from (the start of a run, or the root of a subtree), or at the
// top of the iteration that would make attempt max_attempts + 1.

#include <cstdint>
#include <type_traits>

#include "search/walk_step.h"

namespace pdc::plain {

// The knight moves from the squares of b, computed with shifts: the fastest
// way from one head to the next is not to go through memory at all.
constexpr std::uint64_t knight_moves(std::uint64_t b) {
    const std::uint64_t l1 = (b >> 1) & 0x7f7f7f7f7f7f7f7full;
    const std::uint64_t l2 = (b >> 2) & 0x3f3f3f3f3f3f3f3full;
    const std::uint64_t r1 = (b << 1) & 0xfefefefefefefefeull;
    const std::uint64_t r2 = (b << 2) & 0xfcfcfcfcfcfcfcfcull;
    const std::uint64_t h1 = l1 | r1;
    const std::uint64_t h2 = l2 | r2;
    return (h1 << 16) | (h1 >> 16) | (h2 << 8) | (h2 >> 8);
}

// Each square's knight moves, the rows of the walk.
inline constexpr struct KnightTable {
    std::uint64_t moves[64];
    constexpr KnightTable() : moves{} {
        for (int n = 0; n < 64; ++n) moves[n] = knight_moves(std::uint64_t{1} << n);
    }
} kKnight;

// Lowest set bit of x, for x not empty (std::countr_zero would add a test for
// zero that the callers do not need).
inline int lowest(std::uint64_t x) {
    return __builtin_ctzll(x);
}

// Highest set bit of x, for x not empty.
inline int highest(std::uint64_t x) {
    return 63 - __builtin_clzll(x);
}

inline constexpr std::uint64_t bit(int n) {
    return std::uint64_t{1} << n;
}

// Rows in ascending square order: bit n is square n.
struct KnightRows {
    static constexpr bool kNumbered = false;
    std::uint64_t moves(int n) const { return kKnight.moves[n]; }
    std::uint64_t square_bit(int n) const { return bit(n); }
    int square_of(int n) const { return n; }
};

// Rows that are ascending in a numbering of the squares: bit r is the square
// numbered r, and the walks' free squares, heads and fields are numbers.
struct NumberedRows {
    static constexpr bool kNumbered = true;
    std::uint64_t row[64];          // the row of number r, as numbers
    std::uint64_t square_row[64];   // the same row, as squares
    std::uint64_t square_bits[64];  // bit of the square numbered r
    std::int8_t square[64];         // the square numbered r
    std::int8_t number[64];         // the number of square n
    std::uint64_t moves(int r) const { return row[r]; }
    std::uint64_t square_bit(int r) const { return square_bits[r]; }
    int square_of(int r) const { return square[r]; }
};

// Calls f(detect, rows) with the dead-end test as a compile-time flag
// (std::true_type or std::false_type) and the rows the walks follow: the
// numbered ones when given, else the knight's own. Each walk is compiled for
// each of the four, and one is chosen once, here.
template <class F>
decltype(auto) with_walk_kind(bool detect, const NumberedRows* numbered, F&& f) {
    if (detect)
        return numbered != nullptr ? f(std::true_type{}, *numbered)
                                   : f(std::true_type{}, KnightRows{});
    return numbered != nullptr ? f(std::false_type{}, *numbered)
                               : f(std::false_type{}, KnightRows{});
}

// A square is its number with NumberedRows: every square below (the head,
// path, the fields and their values, each bit) is then a number, and the
// caller maps them to board squares.
struct Walk {
    std::uint64_t free = 0;   // bit n: square n is free
    int h = 0;                // the head; -1 once the walk went back past its start
    int depth = 0;            // the head's index
    std::uint64_t avail = 0;  // the head's slots still to try, as squares
    std::uint64_t avance = 0;
    std::uint64_t recule = 0;
    // The path by step, from the square the walk starts from, whose step is
    // d0, to the head: path[d] is the square of step d and rest[d] its slots
    // left, as squares; path[d0 - 1] is -1. Kept by step rather than by
    // square, a step back reads both at once instead of one after the other.
    int path[65];
    std::uint64_t rest[65];
    int index[64];
    int origine[64];      // -1: not stepped onto by this walk
    int destination[64];  // -1: no move made from the square by this walk
    // Kept by the walk with the dead-end test only: the square of the move
    // last accepted from each square (-1: none; destination may since name a
    // refused candidate), the free squares as board squares (with
    // NumberedRows; otherwise free is that word already and this one is not
    // kept), and the lonely squares of the head and of each step.
    int accepted[64];
    std::uint64_t square_free = 0;
    std::uint64_t lonely = 0;
    std::uint64_t lonely_at[65];
};

enum class Stop { Target, Exhausted, Limit };

// Runs w on until it stops.
//
// Report says what needs showing as the walk goes:
//   int watch()                  below this step no move needs reporting;
//   std::uint64_t quiet_below()  below this attempt count none either;
//   bool moved_to(depth, avance, recule)
//                                a move reached step depth, at or above
//                                watch(); true when that is the target;
//   bool stepped(avance, recule) the end of the iteration of attempt avance,
//                                at or above quiet_below(); may come twice
//                                for one iteration and then does nothing
//                                the second time; false stops the walk
//                                there, as the limit would;
// and, when it draws live (kDrawsLive):
//   shown(square, step)          a square entered, as a board square;
//   cleared(square)              a square given up.
//
// A move onto a square with no free neighbour is settled at once when nothing
// needs reporting: the next attempt fails there and the knight comes straight
// back, two attempts and one step back (never when drawing live: the square
// is shown and cleared). Unlike the search with the dead-end
// test the loop keeps its jumps: a step forward and the walk back are cheap
// enough that the processor's guesses pay.
template <class Rows, class Report>
[[gnu::always_inline]] inline Stop walk(Walk& w, const Rows& rows, Report& report,
                                        std::uint64_t max_attempts) {
    step::Head s{.free = w.free, .h = w.h, .depth = w.depth, .avail = w.avail};
    std::uint64_t avance = w.avance;
    std::uint64_t recule = w.recule;
    // Read once and after each report: the stores into the walk's arrays
    // would otherwise make the compiler read them again at every attempt.
    int watch = report.watch();
    std::uint64_t quiet_below = report.quiet_below();
    Stop stop = Stop::Limit;
    constexpr bool kLive = step::draws_live<Report>;
    const auto given_up = [&](int h) {
        if constexpr (kLive) report.cleared(rows.square_of(h));
    };

    for (;;) {
        // The end of the iteration before, and the limit, are looked at only
        // when the count gets near either.
        if (avance >= quiet_below) [[unlikely]] {
            if (!report.stepped(avance, recule)) break;
            quiet_below = report.quiet_below();
            if (avance >= max_attempts) break;
        }
        ++avance;
        const std::uint64_t cand = s.avail & s.free;
        if (cand != 0) {
            const std::uint64_t taken = cand & (std::uint64_t{0} - cand);
            const step::Move m = step::take(s, w, taken);
            const std::uint64_t next_row = rows.moves(m.n);
            if (!kLive &&
                ((next_row & s.free) == 0) & (s.depth + 1 < watch) & (avance < quiet_below)) {
                // A dead end: the attempt from n fails, n is freed again and
                // the knight steps back onto h.
                ++avance;
                ++recule;
                s.avail = m.left;
                if (m.left != 0) continue;
                // h has no slot left either: it is given up in turn.
            } else {
                step::enter<false>(s, w, rows, m.n, taken, next_row);
                if constexpr (kLive) report.shown(rows.square_of(m.n), s.depth);
                if (s.depth >= watch) [[unlikely]] {
                    if (report.moved_to(s.depth, avance, recule)) {
                        stop = Stop::Target;
                        break;
                    }
                    watch = report.watch();
                    quiet_below = report.quiet_below();
                }
                continue;
            }
        }
        // The walk back: free the head and step back (blocage) until a square
        // with a slot left.
        if (!step::walk_back<false>(s, w, rows, recule, given_up)) [[unlikely]] {
            stop = Stop::Exhausted;
            break;
        }
    }
    w.free = s.free;
    w.h = s.h;
    w.depth = s.depth;
    w.avail = s.avail;
    w.avance = avance;
    w.recule = recule;
    return stop;
}

}  // namespace pdc::plain
