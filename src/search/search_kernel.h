// SPDX-License-Identifier: MIT
#pragma once
// SearchKernel: the board of a run turned into the state of a bitboard walk,
// and the walk's state turned back into the board.
//
// The search itself is fixed move for move; what this class changes is only
// where the state lives while it runs. The free squares are one 64-bit word,
// the per-square fields small arrays, the counters integers, and the path is
// kept by step with the slots still to try at each of its squares. At the end
// every field is written back to the board, so the board, the counters and
// every report are exactly those of the square-by-square procedure.
//
// The walks run on the rows init_board builds: the knight moves in ascending
// square order, or, with the accessibility ordering, on a numbering of the
// squares in which every row is ascending again (plain_walk.h says how). The
// plain search is the walk of plain_walk.h, the search with the dead-end test
// that of detect_walk.h; either is shared out (shared_search.h) when a run
// proves long and draws nothing live.
//
// A run goes on from any state that a run leaves between two iterations: the
// head, the path behind it (followed along origine back to the start), the
// slot to try first at the head, and the counters.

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
        // Where the next iteration would start: the head and its first slot.
        int head = 0;
        int first_slot = 0;
    };

    // Runs the loop from in.start to in.target, reporting to sink as it goes
    // (square by square when Live). A long run that draws nothing live goes
    // to shared, if any. Throws std::invalid_argument for a state no run can
    // leave (see search_tour.h).
    template <bool Detect, bool Live>
    Outcome run(const SearchInput& in, SearchSink& sink, SharedSearch* shared);

    // Writes every field back into cases.
    void store(Board& cases) const;

    // Why in cannot be searched from this board, if it cannot.
    StateFault fault(const SearchInput& in) const;

private:
    void number_squares();

    // The state of a bitboard walk from head, and the fields it leaves.
    void load(plain::Walk& w, int head, int first_slot, bool detect) const;
    void unload(const plain::Walk& w, bool detect, Outcome& out);
    // The walk's word of the slots of square n's row from slot `from` on.
    std::uint64_t slots_from(int n, int from) const;

    bool ascending_ = true;    // every row in ascending square order
    bool knight_rows_ = true;  // every row the square's knight moves, each once
    bool numbered_ = false;    // or in ascending order of numbering_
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
