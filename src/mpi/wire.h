// SPDX-License-Identifier: MIT
#pragma once
// What the ranks of an MPI job say to each other, as plain structs sent as
// bytes (every rank runs the same program, so the layouts are the same).
//
// Rank 0 walks the top of the tree and tells the other ranks:
//   kBegin   a run starts: its parameters (RunParams);
//   kJob     a subtree to work, in the order handed out (JobMessage);
//   kCancel  the subtrees from some number on are needed no more;
//   kEnd     the run is over: drop everything of it, answer kDone;
//   kStop    the program ends: leave.
// A rank answers every kJob with a kResult (ResultMessage: worked or not),
// in the order it got them, and a kEnd with kDone once nothing of the run is
// left to send. At start, each rank tells rank 0 its threads (kHello).

#include <cstdint>
#include <type_traits>

#include "search/plain_walk.h"
#include "search/subtree.h"

namespace pdc::mpi {

enum Tag : int { kHello = 1, kBegin, kJob, kCancel, kEnd, kStop, kResult, kDone };

struct RunParams {
    std::uint64_t run = 0;
    int target = 0;
    int detect = 0;
    int numbered = 0;  // the rows below are the run's (the ordering is on)
    int split_depth = 0;
    int detect_split_depth = 0;
    std::uint64_t alone_for = 0;
    plain::NumberedRows rows{};
};

struct JobMessage {
    std::uint64_t run = 0;
    std::uint64_t seq = 0;
    std::uint64_t pause_at = subtree::kNever;
    SubtreeJob job;
};

struct CancelMessage {
    std::uint64_t run = 0;
    std::uint64_t from = 0;
};

struct ResultMessage {
    std::uint64_t run = 0;
    std::uint64_t seq = 0;
    std::uint64_t pause_at = subtree::kNever;  // as the job said
    int worked = 0;                            // 0: cancelled, the result means nothing
    SubtreeResult result;
    PausedPath paused{};  // when the result paused
};

static_assert(std::is_trivially_copyable_v<RunParams>);
static_assert(std::is_trivially_copyable_v<JobMessage>);
static_assert(std::is_trivially_copyable_v<CancelMessage>);
static_assert(std::is_trivially_copyable_v<ResultMessage>);

}  // namespace pdc::mpi
