// SPDX-License-Identifier: MIT
#pragma once
// run_search: one run of the backtracking search, from values to a value.
//
// The run takes the board as it stands (the start square already on the
// path), the tables, and a SearchInput holding everything else it depends
// on: the target already read, the options, the attempt limit and the counts
// it counts on from. It reports through a SearchSink as it goes and ends with
// a RunResult. It reads no form and no clock.
//
// A run that stopped (at its attempt limit, or asked by its sink) goes on
// exactly where it stopped when its result is given back as the input of the
// next run: the board, the head and its first slot, the counters and the
// highest step. A run stopped and gone on with, in as many pieces as wanted,
// ends as the same run made at once.

#include <array>
#include <cstdint>
#include <limits>

#include "board/module1.h"
#include "search/search_sink.h"

namespace pdc {

class SharedSearch;

// How a long run of the search is shared out over the helper threads.
// Only the speed depends on it, never a result.
struct SearchSharing {
    // Attempts made on this thread alone before the helpers join in: most
    // runs end before the helpers would pay.
    std::uint64_t alone_for = std::uint64_t{1} << 16;
    // The subtrees handed out to the helpers start at this step: low enough
    // that the thread handing them out keeps up on the runs that spend most
    // of their attempts just above step 40 (h8, f4, g6), and the long
    // subtree that the run's end waits for is shared out again.
    int split_depth = 38;
    // The same with the dead-end test, which leaves far fewer attempts below
    // a step: higher up, so that a subtree is still worth handing out.
    int detect_split_depth = 34;
    // The subtrees handed out to the ranks of an MPI job, each shared out
    // again over the rank's threads at the depths above: higher up still,
    // so that a subtree keeps a rank busy for a good while.
    int mpi_split_depth = 30;
    int mpi_detect_split_depth = 26;
    // A subtree that the run waits for (the next one to take back) and that
    // has gone on for this many attempts is shared out again by the thread
    // that works it, with a split this much deeper, and so on one level
    // further down.
    std::uint64_t share_again_after = std::uint64_t{1} << 20;
    // With the dead-end test, sooner while the run is young: after its
    // attempts so far shifted right by share_again_shift, rounded down to a
    // power of two, if that is fewer, and no fewer than
    // detect_share_again_first. The end of a short run then waits less for
    // one thread; the plain runs, whose subtrees are split deeper, lose
    // more in sharing again than they gain.
    std::uint64_t detect_share_again_first = std::uint64_t{1} << 17;
    int share_again_shift = 10;
    int split_again_step = 6;
};

inline constexpr std::uint64_t kNoAttemptLimit = std::numeric_limits<std::uint64_t>::max();

struct SearchInput {
    // The head the run starts from, already on the path of the board, and
    // the slot of its row tried first (0 for a head just entered). The path
    // behind the head is followed along origine back to the square whose
    // origine is not on the board (-1 on the start of a run).
    int start = 0;
    int first_slot = 0;
    // The run ends once the head's step reaches it (0 to 64).
    int target = 0;
    // The early dead-end test.
    bool detect = false;
    // The run gives up once avance reaches this many forward attempts.
    std::uint64_t max_attempts = kNoAttemptLimit;
    // The counters count on from these.
    std::uint64_t avance = 0;
    std::uint64_t recule = 0;
    // The highest step reached so far: only a higher one is reported.
    int max_index = 0;
    SearchSharing sharing{};
};

struct RunResult {
    // The target the run went for.
    int target = 0;
    std::uint64_t avance = 0;
    std::uint64_t recule = 0;
    // The highest step reached, at least SearchInput::max_index.
    int max_index = 0;
    // The squares of the path in step order, path[0] the square of step 1;
    // length steps, the head's step.
    std::array<std::int8_t, 64> path{};
    int length = 0;
    // The board as the run leaves it, every field written back.
    Board cases{};
    bool stopped_by_limit = false;
    bool stopped_by_sink = false;
    // The square the path starts from (the start of the run).
    int path_start = 0;
    // The start square ran out of moves; it stays on the path as step 1.
    bool start_exhausted = false;
    // Where the next iteration would start: the head and the slot it tries
    // first. A stopped run goes on from here.
    int head = 0;
    int first_slot = 0;

    bool stopped() const { return stopped_by_limit || stopped_by_sink; }
};

// What makes a state one that no run leaves (StateFault::None: nothing).
enum class StateFault {
    None,
    Rows,       // the rows are not those init_board builds
    Target,     // not 0 to 64
    Head,       // not a square of the board
    FirstSlot,  // past the head's row
    PathFree,   // a square of the path is free
    PathStep,   // the steps do not go down by one to a start of 1 to 63
    PathSlot,   // a square of the path does not leave by the slot of the next
    Counts,     // with the dead-end test, a count that does not follow the board
    CutOff,     // with the dead-end test, a free square with no way in
};
// The fault in words, for an exception or a log.
const char* describe(StateFault f);
// Whether run_search can go on from this state.
StateFault state_fault(const Board& cases, const NeighbourTable& nb, const SearchInput& in);

// Runs the search on a copy of cases. A long run that draws nothing live is
// shared out by shared when one is given (the helper threads of a
// SearchPool, or the ranks of an MPI job).
//
// The state must be one a run leaves between two iterations, on rows that
// init_board builds: the head on the board with a step of 1 to 63 (or at or
// past the target: nothing is searched), each square of the path behind it
// busy, one step before the next and leaving by the slot of the next
// (contrainte), and with the dead-end test every count at the square's
// neighbours that are free or the head, none of the free squares at 0.
// Anything else throws std::invalid_argument.
RunResult run_search(const Board& cases, const NeighbourTable& nb, const SearchInput& in,
                     SearchSink& sink, SharedSearch* shared = nullptr);

}  // namespace pdc
