// SPDX-License-Identifier: MIT
#pragma once
// JobRunner: the subtrees of a run worked on one rank, one at a time, shared
// out over the rank's own threads, each to its end or to the attempt count it
// is told to pause at. Whoever drives it (the loop of a rank that serves rank
// 0, or rank 0's own worker thread) is asked every millisecond or so whether
// the subtree is still needed.

#include <chrono>
#include <functional>
#include <memory>

#include "mpi/wire.h"
#include "search/search_tour.h"
#include "search/shared_search.h"

namespace pdc::mpi {

class JobRunner {
public:
    // threads: what shares a subtree out on this rank (null: this thread alone).
    explicit JobRunner(std::unique_ptr<SharedSearch> threads);

    unsigned threads() const { return threads_ ? threads_->workers() : 1; }

    // The parameters of the run that the next jobs belong to.
    void begin(const RunParams& params);
    const RunParams& params() const { return params_; }

    // Works job; needed() is asked now and then, and false cancels it
    // (false is then returned). Fills out when the job is worked.
    bool work(const JobMessage& job, const std::function<bool()>& needed, ResultMessage& out);

private:
    std::unique_ptr<SharedSearch> threads_;
    RunParams params_;
    SearchSharing sharing_;
};

}  // namespace pdc::mpi
