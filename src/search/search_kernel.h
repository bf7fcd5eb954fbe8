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
// When the neighbour rows are in ascending square order (the accessibility
// ordering is off) and nothing is drawn square by square, a slot is the same
// as a square number above the last one taken, so the whole loop runs on
// bitboards without a single data-dependent branch: a step forward and a step
// back are one and the same sequence of instructions, and the dead-end test
// keeps the accessibility counts as four bit planes.

#include <cstdint>

#include "board/module1.h"

namespace pdc {

class SearchKernel {
public:
    // Copies the board and the tables of m.
    explicit SearchKernel(const Module1& m);

    struct Outcome {
        std::uint64_t avance = 0;
        std::uint64_t recule = 0;
        bool stopped_by_limit = false;
        bool start_exhausted = false;
    };

    // Runs the loop from head to target; avance/recule count on from the
    // values given. The form calls (live display, "indice max", time) are made
    // on m as the loop goes. limit < 0: no attempt limit.
    template <bool Detect, bool Live>
    Outcome run(Module1& m, int head, int target, std::uint64_t avance, std::uint64_t recule,
                double limit);

    // Writes every field back into m.cases.
    void store(Module1& m) const;

private:
    Outcome run_plain(Module1& m, int head, int target, std::uint64_t avance, std::uint64_t recule,
                      std::uint64_t max_attempts);
    template <bool Detect>
    Outcome run_ascending(Module1& m, int head, int target, std::uint64_t avance,
                          std::uint64_t recule, double limit);

    static constexpr int kSink = 64;  // write target of the steps that write nothing
    bool ascending_ = true;           // every row in ascending square order
    bool counts_fit_ = true;          // every count in 0..15 (four bit planes)
    std::uint64_t neighbours_[65]{};  // bit mask of each square's row
    std::int16_t slot_of_[64][64]{};  // slot of square n in the row of square h
    std::uint64_t free_ = 0;          // bit n: square n is free
    std::uint8_t row_[64][9]{};
    std::uint8_t len_[64]{};
    std::int16_t index_[65]{};
    std::int16_t origine_[65]{};
    std::int16_t destination_[65]{};
    std::int16_t contrainte_[65]{};
    std::int16_t count_[64]{};
};

}  // namespace pdc
