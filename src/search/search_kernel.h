// SPDX-License-Identifier: MIT
#pragma once
// SearchKernel: the inner loop of search_tour on a compact copy of the board.
//
// The search itself is fixed move for move; what this class changes is only
// where the state lives while it runs. The free squares are one 64-bit word,
// the per-square fields small local arrays, the counters integers, and the
// next free move of a square is found from a bit mask of its free slots
// rather than by probing slot after slot. At the end every field is written
// back to the board, so the board, the counters and every call made on the
// form are exactly those of the square-by-square procedure.
//
// When the neighbour rows are the knight moves in ascending square order (the
// accessibility ordering is off), the slots of a row left after the last move
// are simply the neighbours above the square it went to, so the loops run on bitboards alone: a
// head's row is one word, the squares left to try at a square are one word saved when it moves.
// With the ordering on, every row is sorted by one key, so the same loops run
// on a numbering of the squares in which every row is ascending again
// (plain_walk.h). The plain search is the walk of plain_walk.h, the search
// with the dead-end test that of detect_walk.h; either is shared out over the
// helper threads of parallel_search.h when a run proves long and draws nothing
// live. A run that draws every square makes the same walk on this thread,
// told of each square entered and given up. Rows of any other kind are
// searched square by square, on slots.

#include <cstdint>

#include "board/module1.h"
#include "search/plain_walk.h"
#include "search/search_sink.h"
#include "search/search_tour.h"

namespace pdc {

class SearchKernel {
public:
    // Copies the board and the tables.
    SearchKernel(const Board& cases, const NeighbourTable& nb);

    struct Outcome {
        std::uint64_t avance = 0;
        std::uint64_t recule = 0;
        int max_index = 0;
        bool stopped_by_limit = false;
        bool stopped_by_sink = false;
        bool start_exhausted = false;
    };

    // Runs the loop from in.start to in.target, reporting to sink as it goes
    // (square by square when Live). A long plain run goes to pool, if any.
    template <bool Detect, bool Live>
    Outcome run(const SearchInput& in, SearchSink& sink, SearchPool* pool);

    // Writes every field back into cases.
    void store(Board& cases) const;

private:
    // True when every count is what the dead-end bookkeeping keeps between
    // two moves: the square's neighbours that are free or the head.
    bool counts_follow_board(int head) const;
    template <bool Detect, bool Live>
    Outcome run_walk(const SearchInput& in, SearchSink& sink, SearchPool* pool);
    void number_squares();

    // The state of a bitboard walk from head, and the fields it leaves.
    void load(plain::Walk& w, int head, bool detect) const;
    void unload(const plain::Walk& w, bool detect);

    bool ascending_ = true;  // every row in ascending square order
    bool numbered_ = false;  // or in ascending order of numbering_
    plain::NumberedRows numbering_{};
    std::uint64_t neighbours_[64]{};  // bit mask of each square's row
    std::int16_t slot_of_[64][64]{};  // slot of square n in the row of square h
    std::uint64_t free_ = 0;          // bit n: square n is free
    std::uint8_t row_[64][9]{};
    std::uint8_t len_[64]{};
    std::int16_t index_[64]{};
    std::int16_t origine_[64]{};
    std::int16_t destination_[64]{};
    std::int16_t contrainte_[64]{};
    std::int16_t count_[64]{};
};

}  // namespace pdc
