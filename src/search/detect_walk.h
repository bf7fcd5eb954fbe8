// SPDX-License-Identifier: MIT
#pragma once
// The search with the dead-end test on bitboards, as a walk in the style of
// plain_walk.h (same Walk, same reports, same ends), for rows in ascending
// bit order (KnightRows or NumberedRows).
//
// The test needs no counts while it runs: a free neighbour of the head is cut
// off by a move exactly when no free square is a knight move away from it,
// which one shift of the whole free board tells. Those squares, the lonely
// ones, follow from the head and the free squares alone, and the free squares
// are the same each time the knight is back on a square: they are worked out
// once, when it steps onto it, and kept by step. So the walk below a step
// depends only on the square of that step and the free squares, as the plain
// walk does; the counts of the square-by-square bookkeeping are those of the
// free squares and the head, and are worked out at the end.

#include <cstdint>

#include "search/plain_walk.h"

namespace pdc::detect {

using plain::bit;
using plain::lowest;

// The lonely squares of square n: its free neighbours with no free neighbour
// of their own; free_squares is the free board as squares (the same word as
// free unless the rows are numbered). With numbered rows only whether there
// are none, one or more matters, and which one when there is one.
template <class Rows>
inline std::uint64_t lonely_of(const Rows& rows, int n, std::uint64_t free,
                               std::uint64_t free_squares) {
    if constexpr (!Rows::kNumbered) {
        return rows.moves(n) & free & ~plain::knight_moves(free);
    } else {
        std::uint64_t l = rows.square_row[n] & free_squares & ~plain::knight_moves(free_squares);
        if (l == 0) return 0;
        const std::uint64_t first = bit(rows.number[lowest(l)]);
        l &= l - 1;
        return l == 0 ? first : first | bit(rows.number[lowest(l)]);
    }
}

// The move the test lets through from a head with the slots avail left, the
// free squares free and the lonely squares lonely, as a bit (0: every
// candidate is refused). h is their only way in, so any move but onto one of
// them cuts it off: one lonely square can only be the move, two or more
// refuse every move.
inline std::uint64_t passing(std::uint64_t avail, std::uint64_t free, std::uint64_t lonely) {
    const std::uint64_t cand = avail & free;
    if (lonely == 0) return cand & (std::uint64_t{0} - cand);
    if ((lonely & (lonely - 1)) == 0) return lonely & cand;
    return 0;
}

// Runs w on until it stops, as plain::walk does. The two loops are kept apart
// on purpose: one function for both, with the differences behind compile-time
// switches, measured 7 % slower on each.
template <class Rows, class Report>
[[gnu::always_inline]] inline plain::Stop walk(plain::Walk& w, const Rows& rows, Report& report,
                                               std::uint64_t max_attempts) {
    constexpr bool kSquares = Rows::kNumbered;
    step::Head s{
        .free = w.free, .square_free = w.square_free, .h = w.h, .depth = w.depth, .avail = w.avail};
    std::uint64_t lonely = w.lonely;
    std::uint64_t avance = w.avance;
    std::uint64_t recule = w.recule;
    int watch = report.watch();
    std::uint64_t quiet_below = report.quiet_below();
    plain::Stop stop = plain::Stop::Limit;
    constexpr bool kLive = step::draws_live<Report>;
    const auto given_up = [&](int h) {
        if constexpr (kLive) report.cleared(rows.square_of(h));
    };

    for (;;) {
        if (avance >= quiet_below) [[unlikely]] {
            if (!report.stepped(avance, recule)) break;
            quiet_below = report.quiet_below();
            if (avance >= max_attempts) break;
        }
        ++avance;
        const std::uint64_t taken = passing(s.avail, s.free, lonely);
        if (taken != 0) {
            const step::Move m = step::take(s, w, taken);
            w.accepted[s.h] = m.n;
            step::enter<kSquares>(s, w, rows, m.n, taken, rows.moves(m.n));
            if constexpr (kLive) report.shown(rows.square_of(m.n), s.depth);
            lonely = lonely_of(rows, m.n, s.free, s.square_free);
            w.lonely_at[s.depth] = lonely;
            if (s.depth >= watch) [[unlikely]] {
                if (report.moved_to(s.depth, avance, recule)) {
                    stop = plain::Stop::Target;
                    break;
                }
                watch = report.watch();
                quiet_below = report.quiet_below();
            }
        } else {
            // Every candidate refused: the last one tried stays as the
            // destination. Then the walk back.
            const std::uint64_t cand = s.avail & s.free;
            if (cand != 0) w.destination[s.h] = plain::highest(cand);
            if (!step::walk_back<kSquares>(s, w, rows, recule, given_up)) [[unlikely]] {
                stop = plain::Stop::Exhausted;
                break;
            }
            lonely = w.lonely_at[s.depth];
        }
    }
    w.free = s.free;
    w.square_free = s.square_free;
    w.h = s.h;
    w.depth = s.depth;
    w.avail = s.avail;
    w.lonely = lonely;
    w.avance = avance;
    w.recule = recule;
    return stop;
}

}  // namespace pdc::detect
