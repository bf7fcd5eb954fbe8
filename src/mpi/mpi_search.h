// SPDX-License-Identifier: MIT
#pragma once
// MpiSearch: a long run shared out over the ranks of an MPI job, on rank 0,
// with results exactly those of one thread.
//
// Rank 0 walks the top of the tree (the walk above the MPI split depth,
// higher than a process's own) and hands each subtree below it out, in
// order, to a rank with room for it: every other rank, and a worker thread of
// rank 0's own, each work it with all their threads (JobRunner), sharing it
// out again below the usual split depth. The results are taken back strictly
// in order (SharedRun), so the counters, every field of the board and the
// reports are those of a single walk. With an attempt limit, the subtree in
// which it falls is worked again, told to pause at the limit; a stop asked
// ends the sharing at once, and rank 0 walks alone to the next time tick.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "mpi/cluster.h"
#include "mpi/job_runner.h"
#include "search/shared_search.h"
#include "search/skeleton.h"

namespace pdc::mpi {

class MpiSearch final : public SharedSearch {
public:
    // local: what shares a subtree out over rank 0's own threads (null: its
    // worker thread alone); threads_of_ranks: what each rank said it has.
    MpiSearch(const Cluster& cluster, std::vector<unsigned> threads_of_ranks,
              std::unique_ptr<SharedSearch> local);
    ~MpiSearch() override;

    unsigned workers() const override;
    plain::Stop run(plain::Walk& w, Progress& progress, int target, std::uint64_t max_attempts,
                    const SearchSharing& sharing, bool detect,
                    const plain::NumberedRows* numbered) override;

private:
    struct Slot;
    class LocalWorker;
    class RankCrew;

    template <bool Detect, class Rows>
    plain::Stop run_as(plain::Walk& w, Progress& progress, int target, std::uint64_t max_attempts,
                       const SearchSharing& sharing, const plain::NumberedRows* numbered,
                       const Rows& rows);
    // Starts a run on every rank.
    void begin_run(int target, const SearchSharing& sharing, bool detect,
                   const plain::NumberedRows* numbered);
    Slot& slot(std::uint64_t seq);
    // Takes a result in: into its slot, if the run still waits for it.
    void deliver(const ResultMessage& r, std::uint64_t produced);
    // Ends the run on every rank: nothing of it is left anywhere after.
    void end_run();

    const Cluster& cluster_;
    std::vector<unsigned> threads_;      // of each rank; rank 0's: its own worker's
    std::vector<unsigned> outstanding_;  // jobs of each rank not answered yet
    std::size_t window_ = 0;
    std::unique_ptr<Slot[]> slots_;
    SkeletonSnapshots snapshots_;
    std::unique_ptr<SkeletonState> live_;
    std::unique_ptr<SkeletonState> rebuilt_;
    std::unique_ptr<ResultMessage> incoming_;
    std::uint64_t run_ = 0;
    std::unique_ptr<LocalWorker> local_;
};

}  // namespace pdc::mpi
