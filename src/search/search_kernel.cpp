// SPDX-License-Identifier: MIT
#include "search/search_kernel.h"

#include <algorithm>
#include <bit>

#include "search/parallel_search.h"
#include "search/plain_walk.h"
#include "search/progress.h"

namespace pdc {

namespace {
constexpr std::uint64_t kRefreshEvery = Progress::kRefreshEvery;

inline bool is_free(std::uint64_t free, int n) {
    return (free >> n) & 1u;
}

inline bool on_board(int n) {
    return static_cast<unsigned>(n) < static_cast<unsigned>(kSquares);
}

using plain::lowest;

// Highest set bit of x, for x not empty.
inline int highest(std::uint64_t x) {
    return 63 - __builtin_clzll(x);
}

using plain::knight_moves;
}  // namespace

SearchKernel::SearchKernel(const Board& cases, const NeighbourTable& nb) {
    for (int n = 0; n < kSquares; ++n) {
        const CcaseNB& sq = cases[static_cast<std::size_t>(n)];
        if (sq.free == kTrue) free_ |= std::uint64_t{1} << n;
        index_[n] = sq.index;
        origine_[n] = sq.origine;
        destination_[n] = sq.destination;
        contrainte_[n] = sq.contrainte;
        count_[n] = sq.nborigine;
        const NeighbourRow& row = nb[static_cast<std::size_t>(n)];
        std::uint8_t k = 0;
        // Rows 0..63 hold board squares only; a row is cut at its -1 (or
        // after eight moves, the most a square can have).
        while (k < 8 && row[k] >= 0 && row[k] < kSquares) {
            row_[n][k] = static_cast<std::uint8_t>(row[k]);
            neighbours_[n] |= std::uint64_t{1} << row[k];
            slot_of_[n][row[k]] = static_cast<std::int16_t>(k);
            if (k > 0 && row[k] <= row[k - 1]) ascending_ = false;
            ++k;
        }
        len_[n] = k;
        // The bitboard loops compute a head's row from its square: the row
        // must be exactly its knight moves.
        if (neighbours_[n] != knight_moves(std::uint64_t{1} << n)) ascending_ = false;
    }
}

bool SearchKernel::counts_follow_board(int head) const {
    if (!on_board(head)) return false;
    const std::uint64_t open = free_ | (std::uint64_t{1} << head);
    for (int n = 0; n < kSquares; ++n)
        if (count_[n] != std::popcount(neighbours_[n] & open)) return false;
    return true;
}

void SearchKernel::store(Board& cases) const {
    for (int n = 0; n < kSquares; ++n) {
        CcaseNB& sq = cases[static_cast<std::size_t>(n)];
        const bool was_free = sq.free == kTrue;
        if (was_free != is_free(free_, n)) sq.free = is_free(free_, n) ? kTrue : kFalse;
        sq.index = index_[n];
        sq.origine = origine_[n];
        sq.destination = destination_[n];
        sq.contrainte = contrainte_[n];
        sq.nborigine = count_[n];
    }
}

// The plain search on bitboards: see plain_walk.h. A long run with no attempt
// limit is shared out over the helper threads, if there are any.
SearchKernel::Outcome SearchKernel::run_plain(const SearchInput& in, SearchSink& sink,
                                              SearchPool* pool) {
    Outcome out;
    const int head = in.start;
    const int target = in.target;
    Progress progress(sink, target, in.avance, in.max_attempts, in.max_index);

    plain::Walk w;
    for (int n = 0; n < kSquares; ++n) {
        w.index[n] = index_[n];
        w.origine[n] = origine_[n];
        // A square that makes no move in this run keeps the destination and
        // the slot it had.
        w.destination[n] = -1;
    }
    w.free = free_;
    w.h = head;
    w.depth = w.index[head];
    w.path[w.depth - 1] = -1;
    w.path[w.depth] = head;
    w.avail = neighbours_[head];
    w.avance = in.avance;
    w.recule = in.recule;

    if (w.depth < target) {
        const plain::Stop stop = in.max_attempts == kNoAttemptLimit && pool != nullptr
                                     ? pool->run(w, progress, target, in.sharing)
                                     : plain::walk(w, progress, in.max_attempts);
        out.stopped_by_sink = stop == plain::Stop::Limit && progress.stop_asked();
        out.stopped_by_limit = stop == plain::Stop::Limit && !out.stopped_by_sink;
        out.start_exhausted = stop == plain::Stop::Exhausted;
    }
    for (int n = 0; n < kSquares; ++n) {
        index_[n] = static_cast<std::int16_t>(w.index[n]);
        origine_[n] = static_cast<std::int16_t>(w.origine[n]);
        // A move out of a square is always to its destination, so the slot
        // follows from it.
        if (w.destination[n] >= 0) {
            destination_[n] = static_cast<std::int16_t>(w.destination[n]);
            contrainte_[n] = slot_of_[n][w.destination[n]];
        }
    }
    free_ = w.free;
    out.avance = w.avance;
    out.recule = w.recule;
    out.max_index = progress.max_index();
    return out;
}

// The search with the dead-end test on bitboards, in the same jumping style
// as run_plain. The two loops are kept apart on purpose: one function for
// both, with the differences behind compile-time switches, measured 7 % slower
// on each.
SearchKernel::Outcome SearchKernel::run_detect(const SearchInput& in, SearchSink& sink) {
    Outcome out;
    const int head = in.start;
    const int target = in.target;
    const std::uint64_t max_attempts = in.max_attempts;
    std::uint64_t avance = in.avance;
    std::uint64_t recule = in.recule;
    Progress progress(sink, target, avance, max_attempts, in.max_index);

    // accepted[n]: the square of the move last taken from n in this run (-1:
    // none), whose slot is n's contrainte; destination[n] may since name a
    // candidate that was refused.
    int index[64], origine[64], destination[64], accepted[64];
    // The path by step, as in plain_walk.h: path[d] is the square of step d,
    // rest[d] its slots left; path[d0 - 1] is -1.
    int path[65];
    std::uint64_t rest[65];
    // lonely_at[d]: the lonely squares (below) of the square of step d. The
    // free squares are the same each time the knight is back on a square, so
    // they are worked out once, when it steps onto it.
    std::uint64_t lonely_at[65];
    for (int n = 0; n < kSquares; ++n) {
        index[n] = index_[n];
        origine[n] = origine_[n];
        destination[n] = destination_[n];
        accepted[n] = -1;
    }
    std::uint64_t free = free_;
    int h = head;
    int depth = index[h];
    path[depth - 1] = -1;
    path[depth] = h;
    std::uint64_t avail = neighbours_[h];
    std::uint64_t lonely = avail & free & ~knight_moves(free);
    lonely_at[depth] = lonely;

    if (depth < target) {
        int watch = progress.watch();
        std::uint64_t quiet_below = progress.quiet_below();
        for (;;) {
            // The end of the iteration before, and the limit, are looked at
            // only when the count gets near either.
            if (avance >= quiet_below) [[unlikely]] {
                if (!progress.stepped(avance)) {
                    out.stopped_by_sink = true;
                    break;
                }
                quiet_below = progress.quiet_below();
                if (avance >= max_attempts) {
                    out.stopped_by_limit = true;
                    break;
                }
            }
            ++avance;
            const std::uint64_t cand = avail & free;
            // Free neighbours of h with no free neighbour of their own: h is
            // their only way in (their count is 1), so any move but onto them
            // cuts them off. One such square can only be the move; two or
            // more refuse every move. A square has a free neighbour exactly
            // when a free square is a knight move away from it.
            std::uint64_t taken = 0;
            if (lonely == 0) {
                taken = cand & (std::uint64_t{0} - cand);
            } else if ((lonely & (lonely - 1)) == 0) {
                taken = lonely & cand;
            }
            if (taken != 0) {
                const int n = lowest(taken);
                destination[h] = n;
                accepted[h] = n;
                rest[depth] = avail & ~((taken << 1) - 1);
                origine[n] = h;
                index[n] = depth + 1;
                free &= ~taken;
                ++depth;
                path[depth] = n;
                h = n;
                avail = neighbours_[n];
                lonely = avail & free & ~knight_moves(free);
                lonely_at[depth] = lonely;
                if (depth >= watch) [[unlikely]] {
                    if (progress.moved_to(depth, avance)) break;
                    watch = progress.watch();
                    quiet_below = progress.quiet_below();
                }
            } else {
                // Every candidate refused: the last one tried stays as the
                // destination. Then the walk back.
                if (cand != 0) destination[h] = highest(cand);
                do {
                    free |= std::uint64_t{1} << h;
                    --depth;
                    h = path[depth];
                    if (static_cast<unsigned>(h) >= static_cast<unsigned>(kSquares)) [[unlikely]]
                        break;
                    ++recule;
                    avail = rest[depth];
                } while (avail == 0);
                if (static_cast<unsigned>(h) >= static_cast<unsigned>(kSquares)) [[unlikely]] {
                    out.start_exhausted = true;
                    break;
                }
                lonely = lonely_at[depth];
            }
        }
    }
    for (int n = 0; n < kSquares; ++n) {
        index_[n] = static_cast<std::int16_t>(index[n]);
        origine_[n] = static_cast<std::int16_t>(origine[n]);
        destination_[n] = static_cast<std::int16_t>(destination[n]);
        if (accepted[n] >= 0) contrainte_[n] = slot_of_[n][accepted[n]];
        // The counts as the step-by-step bookkeeping leaves them: the
        // neighbours that are free or the head.
        const std::uint64_t open = free | (on_board(h) ? std::uint64_t{1} << h : 0);
        count_[n] = static_cast<std::int16_t>(std::popcount(neighbours_[n] & open));
    }
    free_ = free;
    out.avance = avance;
    out.recule = recule;
    out.max_index = progress.max_index();
    return out;
}

template <bool Detect, bool Live>
SearchKernel::Outcome SearchKernel::run(const SearchInput& in, SearchSink& sink, SearchPool* pool) {
    int head = in.start;
    const int target = in.target;
    const std::uint64_t max_attempts = in.max_attempts;
    if constexpr (!Live) {
        // The bitboard loops keep the path by step: the start's step must be
        // one of 1 to 63.
        if (ascending_ && on_board(head) && index_[head] >= 1 && index_[head] < kSquares) {
            if constexpr (Detect) {
                if (counts_follow_board(head)) return run_detect(in, sink);
            } else {
                return run_plain(in, sink, pool);
            }
        }
    }
    Outcome out;
    std::uint64_t avance = in.avance;
    std::uint64_t recule = in.recule;
    int max_index = in.max_index;
    bool go_on = true;
    std::uint64_t free = free_;
    std::uint64_t until_refresh = kRefreshEvery - avance % kRefreshEvery;
    unsigned tent = 0;

    auto show = [&](int n) {
        if constexpr (Live) sink.square_shown(n, index_[n]);
    };
    auto hide = [&](int n) {
        if constexpr (Live) sink.square_cleared(n);
    };

    for (;;) {
        if (index_[head] >= target) break;
        if (!go_on) {
            out.stopped_by_sink = true;
            break;
        }
        if (avance >= max_attempts) {
            out.stopped_by_limit = true;
            break;
        }
        ++avance;
        const std::uint8_t* row = row_[head];
        const unsigned len = len_[head];
        // Free slots of the head's row from slot tent on, one bit a slot.
        unsigned slots = 0;
        for (unsigned k = 0; k < 8; ++k)
            slots |= static_cast<unsigned>(k < len && is_free(free, row[k])) << k;
        slots &= ~0u << tent;

        int chosen = -1;
        if (slots != 0) {
            if constexpr (!Detect) {
                chosen = std::countr_zero(slots);
            } else {
                // The test lowers the counts of the head's neighbours, the same
                // for every candidate; a candidate passes unless some other
                // free neighbour is left with no way in.
                std::uint64_t zero_free = 0;
                for (unsigned k = 0; k < len; ++k) {
                    const int x = row[k];
                    --count_[x];
                    zero_free |= static_cast<std::uint64_t>(count_[x] == 0) << x;
                }
                zero_free &= free;
                if (zero_free == 0) {
                    chosen = std::countr_zero(slots);
                } else if ((zero_free & (zero_free - 1)) == 0) {
                    // One square would be cut off: only the move onto it passes.
                    const int x = std::countr_zero(zero_free);
                    for (unsigned k = 0; k < len; ++k)
                        if (row[k] == x && ((slots >> k) & 1u)) chosen = static_cast<int>(k);
                }
                if (chosen < 0) {
                    for (unsigned k = 0; k < len; ++k) ++count_[row[k]];
                    // Every candidate was tried and refused: the last one tried
                    // stays as the destination.
                    destination_[head] = row[31 - std::countl_zero(slots)];
                }
            }
        }

        if (chosen >= 0) {
            const int next = row[chosen];
            destination_[head] = static_cast<std::int16_t>(next);
            contrainte_[head] = static_cast<std::int16_t>(chosen);
            free &= ~(std::uint64_t{1} << next);
            origine_[next] = static_cast<std::int16_t>(head);
            index_[next] = static_cast<std::int16_t>(index_[head] + 1);
            show(next);
            head = next;
            tent = 0;
        } else {
            hide(head);
            free |= std::uint64_t{1} << head;
            head = origine_[head];
            for (;;) {
                if (head < 0 || head >= kSquares) break;
                ++recule;
                const std::uint8_t* back_row = row_[head];
                const unsigned back_len = len_[head];
                if constexpr (Detect) {
                    for (unsigned k = 0; k < back_len; ++k) ++count_[back_row[k]];
                }
                const int next_slot = contrainte_[head] + 1;
                if (next_slot >= 0 && static_cast<unsigned>(next_slot) < back_len) break;
                hide(head);
                free |= std::uint64_t{1} << head;
                head = origine_[head];
            }
            if (head < 0 || head >= kSquares) {
                out.start_exhausted = true;
                break;
            }
            tent = static_cast<unsigned>(contrainte_[head] + 1);
        }

        if (index_[head] > max_index) {
            max_index = index_[head];
            sink.new_highest(max_index);
        }
        if (--until_refresh == 0) {
            until_refresh = kRefreshEvery;
            go_on = sink.tick(avance);
        }
    }
    free_ = free;
    out.avance = avance;
    out.recule = recule;
    out.max_index = max_index;
    return out;
}

template SearchKernel::Outcome SearchKernel::run<false, false>(const SearchInput&, SearchSink&,
                                                               SearchPool*);
template SearchKernel::Outcome SearchKernel::run<false, true>(const SearchInput&, SearchSink&,
                                                              SearchPool*);
template SearchKernel::Outcome SearchKernel::run<true, false>(const SearchInput&, SearchSink&,
                                                              SearchPool*);
template SearchKernel::Outcome SearchKernel::run<true, true>(const SearchInput&, SearchSink&,
                                                             SearchPool*);

}  // namespace pdc
