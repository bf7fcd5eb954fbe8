// SPDX-License-Identifier: MIT
#include "search/search_kernel.h"

#include <algorithm>
#include <bit>
#include <type_traits>

#include "form/convert.h"
#include "search/detect_walk.h"
#include "search/parallel_search.h"
#include "search/plain_walk.h"
#include "search/progress.h"

namespace pdc {

namespace {
constexpr std::uint64_t kRefreshEvery = Progress::kRefreshEvery;

inline bool is_free(std::uint64_t free, int n) {
    return (free >> n) & 1u;
}

using plain::bit;
using plain::knight_moves;

// The reports of a run that draws the squares as the knight moves: those of
// every run, and each square entered or given up.
class LiveProgress : public Progress {
public:
    static constexpr bool kDrawsLive = true;
    LiveProgress(SearchSink& sink, int target, std::uint64_t avance, std::uint64_t max_attempts,
                 int max_index)
        : Progress(sink, target, avance, max_attempts, max_index), sink_(sink) {}
    void shown(int n, int step) { sink_.square_shown(n, step); }
    void cleared(int n) { sink_.square_cleared(n); }

private:
    SearchSink& sink_;
};
}  // namespace

SearchKernel::SearchKernel(const Board& cases, const NeighbourTable& nb) {
    bool knight_rows = true;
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
        // must be exactly its knight moves, each once.
        if (neighbours_[n] != knight_moves(std::uint64_t{1} << n) ||
            std::popcount(neighbours_[n]) != k)
            knight_rows = false;
    }
    if (!knight_rows) ascending_ = false;
    if (knight_rows && !ascending_) number_squares();
}

// A numbering of the squares in which every row is ascending: the squares are
// numbered in turn, each time the lowest square that no row puts after a
// square not yet numbered. There is none when two rows order two squares
// both ways; the accessibility ordering never does, since it sorts every row
// by the same key.
void SearchKernel::number_squares() {
    std::uint64_t before[64]{};  // before[n]: squares some row puts just before n
    for (int n = 0; n < kSquares; ++n)
        for (unsigned k = 1; k < len_[n]; ++k) before[row_[n][k]] |= bit(row_[n][k - 1]);
    std::uint64_t numbered = 0;
    for (int r = 0; r < kSquares; ++r) {
        int next = -1;
        for (int n = 0; n < kSquares && next < 0; ++n)
            if (!is_free(numbered, n) && (before[n] & ~numbered) == 0) next = n;
        if (next < 0) return;
        numbered |= bit(next);
        numbering_.square[r] = static_cast<std::int8_t>(next);
        numbering_.number[next] = static_cast<std::int8_t>(r);
    }
    for (int r = 0; r < kSquares; ++r) {
        const int n = numbering_.square[r];
        numbering_.square_bits[r] = bit(n);
        numbering_.square_row[r] = neighbours_[n];
        numbering_.row[r] = 0;
        for (unsigned k = 0; k < len_[n]; ++k)
            numbering_.row[r] |= bit(numbering_.number[row_[n][k]]);
    }
    numbered_ = true;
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

void SearchKernel::load(plain::Walk& w, int head, bool detect) const {
    // With numbered rows the walk's bits, heads and fields are numbers.
    const auto number = [this](int n) { return numbered_ ? numbering_.number[n] : n; };
    w.free = 0;
    for (int n = 0; n < kSquares; ++n) {
        const int r = number(n);
        if (is_free(free_, n)) w.free |= bit(r);
        w.index[r] = index_[n];
        // A square that the walk does not step onto or move from keeps the
        // fields it had.
        w.origine[r] = -1;
        w.destination[r] = -1;
        w.accepted[r] = -1;
    }
    w.square_free = free_;
    w.h = number(head);
    w.depth = index_[head];
    w.path[w.depth - 1] = -1;
    w.path[w.depth] = w.h;
    w.avail = numbered_ ? numbering_.row[w.h] : plain::kKnight.moves[w.h];
    if (detect) {
        w.lonely = numbered_ ? detect::lonely_of(numbering_, w.h, w.free, w.square_free)
                             : detect::lonely_of(plain::KnightRows{}, w.h, w.free, w.free);
        w.lonely_at[w.depth] = w.lonely;
    }
}

void SearchKernel::unload(const plain::Walk& w, bool detect) {
    const auto square = [this](int r) { return numbered_ ? numbering_.square[r] : r; };
    free_ = 0;
    for (int r = 0; r < kSquares; ++r) {
        const int n = square(r);
        if (is_free(w.free, r)) free_ |= bit(n);
        index_[n] = static_cast<std::int16_t>(w.index[r]);
        if (w.origine[r] >= 0) origine_[n] = static_cast<std::int16_t>(square(w.origine[r]));
        if (w.destination[r] >= 0)
            destination_[n] = static_cast<std::int16_t>(square(w.destination[r]));
        // The slot is that of the last move taken; in the plain search every
        // move tried is taken.
        const int taken = detect ? w.accepted[r] : w.destination[r];
        if (taken >= 0) contrainte_[n] = slot_of_[n][square(taken)];
    }
    if (detect) {
        // The counts as the step-by-step bookkeeping leaves them: the
        // neighbours that are free or the head.
        const std::uint64_t open = free_ | (on_board(w.h) ? bit(square(w.h)) : 0);
        for (int n = 0; n < kSquares; ++n)
            count_[n] = static_cast<std::int16_t>(std::popcount(neighbours_[n] & open));
    }
}

// The plain search on bitboards (plain_walk.h), or the one with the dead-end
// test (detect_walk.h). A long run that draws nothing live is shared out over
// the helper threads, if there are any.
template <bool Detect, bool Live>
SearchKernel::Outcome SearchKernel::run_walk(const SearchInput& in, SearchSink& sink,
                                             SearchPool* pool) {
    Outcome out;
    const int target = in.target;
    const std::uint64_t max_attempts = in.max_attempts;
    std::conditional_t<Live, LiveProgress, Progress> progress(sink, target, in.avance, max_attempts,
                                                              in.max_index);
    plain::Walk w;
    load(w, in.start, Detect);
    w.avance = in.avance;
    w.recule = in.recule;
    if (w.depth < target) {
        const auto walk = [&](const auto& rows) {
            if constexpr (Detect) {
                return detect::walk(w, rows, progress, max_attempts);
            } else {
                return plain::walk(w, rows, progress, max_attempts);
            }
        };
        plain::Stop stop = plain::Stop::Limit;
        if (!Live && pool != nullptr) {
            stop = pool->run(w, progress, target, max_attempts, in.sharing, Detect,
                             numbered_ ? &numbering_ : nullptr);
        } else {
            stop = numbered_ ? walk(numbering_) : walk(plain::KnightRows{});
        }
        out.stopped_by_sink = stop == plain::Stop::Limit && progress.stop_asked();
        out.stopped_by_limit = stop == plain::Stop::Limit && !out.stopped_by_sink;
        out.start_exhausted = stop == plain::Stop::Exhausted;
    }
    unload(w, Detect);
    out.avance = w.avance;
    out.recule = w.recule;
    out.max_index = progress.max_index();
    return out;
}

template <bool Detect, bool Live>
SearchKernel::Outcome SearchKernel::run(const SearchInput& in, SearchSink& sink, SearchPool* pool) {
    int head = in.start;
    const int target = in.target;
    const std::uint64_t max_attempts = in.max_attempts;
    // The bitboard loops keep the path by step: the start's step must be one
    // of 1 to 63. With the dead-end test they work the counts out from the
    // free squares, which the counts must follow.
    if ((ascending_ || numbered_) && on_board(head) && index_[head] >= 1 &&
        index_[head] < kSquares && (!Detect || counts_follow_board(head)))
        return run_walk<Detect, Live>(in, sink, pool);

    // Rows the bitboards cannot follow (not the knight moves, or in an order
    // no numbering of the squares makes ascending) are searched here square by
    // square, on slots; init_board never builds such rows.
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
