// SPDX-License-Identifier: MIT
#include "search/search_kernel.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <type_traits>

#include "form/convert.h"
#include "search/detect_walk.h"
#include "search/plain_walk.h"
#include "search/progress.h"
#include "search/shared_search.h"

namespace pdc {

namespace {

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
            knight_rows_ = false;
    }
    if (!knight_rows_) ascending_ = false;
    if (knight_rows_ && !ascending_) number_squares();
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

std::uint64_t SearchKernel::slots_from(int n, int from) const {
    std::uint64_t row = numbered_ ? numbering_.row[numbering_.number[n]] : plain::kKnight.moves[n];
    // The slots come in ascending bit order: drop the lowest `from`.
    for (int k = 0; k < from && row != 0; ++k) row &= row - 1;
    return row;
}

StateFault SearchKernel::fault(const SearchInput& in) const {
    if (!ascending_ && !numbered_) return StateFault::Rows;
    if (in.target < 0 || in.target > kSquares) return StateFault::Target;
    const int head = in.start;
    if (!on_board(head)) return StateFault::Head;
    if (in.first_slot < 0 || in.first_slot > len_[head]) return StateFault::FirstSlot;
    if (index_[head] >= in.target) return StateFault::None;  // nothing to search
    // The path behind the head, back along origine: busy squares whose steps
    // go down by one to the start, each leaving by the slot of the next.
    int n = head;
    for (;;) {
        if (is_free(free_, n)) return StateFault::PathFree;
        if (index_[n] < 1 || index_[n] >= kSquares) return StateFault::PathStep;
        const int before = origine_[n];
        if (!on_board(before)) break;
        if (index_[before] != index_[n] - 1) return StateFault::PathStep;
        const int slot = contrainte_[before];
        if (slot < 0 || slot >= len_[before] || row_[before][slot] != n)
            return StateFault::PathSlot;
        n = before;
    }
    if (in.detect) {
        // The dead-end test keeps, between two moves, every count at the
        // square's neighbours that are free or the head, and no free square
        // without one.
        const std::uint64_t open = free_ | bit(head);
        for (int x = 0; x < kSquares; ++x) {
            const int count = std::popcount(neighbours_[x] & open);
            if (count_[x] != count) return StateFault::Counts;
            if (is_free(free_, x) && count == 0) return StateFault::CutOff;
        }
    }
    return StateFault::None;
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

void SearchKernel::load(plain::Walk& w, int head, int first_slot, bool detect) const {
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
    w.avail = slots_from(head, first_slot);
    // The path by step, from the head back to the start; the walk stops when
    // it steps back past the start. With the dead-end test, the lonely
    // squares of each step follow from its square and the squares free when
    // it was the head: those free now and those of the later steps.
    std::uint64_t later = 0;         // the squares of the later steps, as walk bits
    std::uint64_t later_square = 0;  // the same as board squares
    for (int n = head, d = w.depth;; --d) {
        w.path[d] = number(n);
        if (d < w.depth) w.rest[d] = slots_from(n, contrainte_[n] + 1);
        if (detect) {
            w.lonely_at[d] = numbered_ ? detect::lonely_of(numbering_, number(n), w.free | later,
                                                           w.square_free | later_square)
                                       : detect::lonely_of(plain::KnightRows{}, n, w.free | later,
                                                           w.free | later);
        }
        later |= bit(number(n));
        later_square |= bit(n);
        if (!on_board(origine_[n])) {
            w.path[d - 1] = -1;
            break;
        }
        n = origine_[n];
    }
    if (detect) w.lonely = w.lonely_at[w.depth];
}

void SearchKernel::unload(const plain::Walk& w, bool detect, Outcome& out) {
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
    const bool on = on_board(w.h);
    if (detect) {
        // The counts as the step-by-step bookkeeping leaves them: the
        // neighbours that are free or the head.
        const std::uint64_t open = free_ | (on ? bit(square(w.h)) : 0);
        for (int n = 0; n < kSquares; ++n)
            count_[n] = static_cast<std::int16_t>(std::popcount(neighbours_[n] & open));
    }
    if (on) {
        // The slots still to try are the last ones of the head's row: the
        // first of them is the slot the next iteration starts from.
        const int h = square(w.h);
        out.head = h;
        const std::uint64_t row = numbered_ ? numbering_.row[w.h] : plain::kKnight.moves[w.h];
        out.first_slot =
            w.avail == 0 ? len_[h] : std::popcount(row & ((w.avail & (0 - w.avail)) - 1));
    }
}

const char* describe(StateFault f) {
    switch (f) {
        case StateFault::None:
            return "none";
        case StateFault::Rows:
            return "the rows are not the knight moves in an order the walks can follow";
        case StateFault::Target:
            return "the target is not 0 to 64";
        case StateFault::Head:
            return "the head is not a square of the board";
        case StateFault::FirstSlot:
            return "the first slot is not in the head's row";
        case StateFault::PathFree:
            return "a square of the path is free";
        case StateFault::PathStep:
            return "the steps of the path do not go down by one to a start of 1 to 63";
        case StateFault::PathSlot:
            return "a square of the path does not lead to the next";
        case StateFault::Counts:
            return "the counts do not follow the board";
        case StateFault::CutOff:
            return "a free square is cut off";
    }
    return "unknown";
}

StateFault state_fault(const Board& cases, const NeighbourTable& nb, const SearchInput& in) {
    return SearchKernel(cases, nb).fault(in);
}

template <bool Detect, bool Live>
SearchKernel::Outcome SearchKernel::run(const SearchInput& in, SearchSink& sink,
                                        SharedSearch* shared) {
    if (const StateFault why = fault(in); why != StateFault::None)
        throw std::invalid_argument(std::string("run_search: ") + describe(why));
    Outcome out;
    out.avance = in.avance;
    out.recule = in.recule;
    out.max_index = in.max_index;
    out.head = in.start;
    out.first_slot = in.first_slot;
    if (index_[in.start] >= in.target) return out;

    const int target = in.target;
    const std::uint64_t max_attempts = in.max_attempts;
    std::conditional_t<Live, LiveProgress, Progress> progress(sink, target, in.avance, max_attempts,
                                                              in.max_index);
    plain::Walk w;
    load(w, in.start, in.first_slot, Detect);
    w.avance = in.avance;
    w.recule = in.recule;
    const auto walk = [&](const auto& rows) {
        if constexpr (Detect) {
            return detect::walk(w, rows, progress, max_attempts);
        } else {
            return plain::walk(w, rows, progress, max_attempts);
        }
    };
    plain::Stop stop = plain::Stop::Limit;
    if (!Live && shared != nullptr) {
        stop = shared->run(w, progress, target, max_attempts, in.sharing, Detect,
                           numbered_ ? &numbering_ : nullptr);
    } else {
        stop = numbered_ ? walk(numbering_) : walk(plain::KnightRows{});
    }
    out.stopped_by_sink = stop == plain::Stop::Limit && progress.stop_asked();
    out.stopped_by_limit = stop == plain::Stop::Limit && !out.stopped_by_sink;
    out.start_exhausted = stop == plain::Stop::Exhausted;
    unload(w, Detect, out);
    out.avance = w.avance;
    out.recule = w.recule;
    out.max_index = progress.max_index();
    return out;
}

template SearchKernel::Outcome SearchKernel::run<false, false>(const SearchInput&, SearchSink&,
                                                               SharedSearch*);
template SearchKernel::Outcome SearchKernel::run<false, true>(const SearchInput&, SearchSink&,
                                                              SharedSearch*);
template SearchKernel::Outcome SearchKernel::run<true, false>(const SearchInput&, SearchSink&,
                                                              SharedSearch*);
template SearchKernel::Outcome SearchKernel::run<true, true>(const SearchInput&, SearchSink&,
                                                             SharedSearch*);

}  // namespace pdc
