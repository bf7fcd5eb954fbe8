// SPDX-License-Identifier: MIT
#include "mpi/mpi_search.h"

#include <mpi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "search/progress.h"
#include "search/search_tour.h"
#include "search/shared_run.h"
#include "search/sharing_driver.h"

namespace pdc::mpi {

namespace {

// Subtrees each rank holds at once: the one it works and the next, so that
// it never waits for rank 0 between two.
constexpr unsigned kRoomPerRank = 2;
// Attempts a rank makes alone in a subtree before its threads join in.
constexpr std::uint64_t kJobAloneFor = 4096;
// How long rank 0 sleeps when nothing came and nothing is to be done.
constexpr std::chrono::microseconds kIdle{200};

}  // namespace

struct MpiSearch::Slot {
    SubtreeJob job;
    std::uint64_t seq = 0;
    std::uint64_t pause_at = subtree::kNever;
    bool done = false;
    SubtreeResult result;
    PausedPath paused{};
};

// Rank 0's own share of the work: a thread that works the subtrees given to
// it with rank 0's threads, as a serving rank does.
class MpiSearch::LocalWorker {
public:
    explicit LocalWorker(std::unique_ptr<SharedSearch> threads)
        : runner_(std::move(threads)), thread_([this] { loop(); }) {}
    ~LocalWorker() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        ended_.store(true);
        changed_.notify_all();
        thread_.join();
    }
    LocalWorker(const LocalWorker&) = delete;
    LocalWorker& operator=(const LocalWorker&) = delete;

    unsigned threads() const { return runner_.threads(); }

    // Only between two runs (after end()).
    void begin(const RunParams& params) {
        std::lock_guard lock(mutex_);
        runner_.begin(params);
        cancel_from_.store(subtree::kNever);
        ended_.store(false);
    }
    void push(const JobMessage& job) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(job);
        }
        changed_.notify_all();
    }
    void cancel_from(std::uint64_t from) {
        std::uint64_t now = cancel_from_.load();
        while (from < now && !cancel_from_.compare_exchange_weak(now, from)) {
        }
    }
    // The results worked since the last call, in order.
    void take_results(std::vector<ResultMessage>& out) {
        std::lock_guard lock(mutex_);
        out.swap(outbox_);
        outbox_.clear();
    }
    // Drops everything of the run and waits until nothing of it is left.
    void end() {
        ended_.store(true);
        std::unique_lock lock(mutex_);
        changed_.notify_all();
        changed_.wait(lock, [this] { return queue_.empty() && !working_; });
        outbox_.clear();
    }

private:
    void loop() {
        auto out = std::make_unique<ResultMessage>();
        for (;;) {
            JobMessage job;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return quit_ || !queue_.empty(); });
                if (quit_) return;
                job = queue_.front();
                queue_.pop_front();
                working_ = true;
            }
            const std::function<bool()> needed = [&] {
                return !ended_.load(std::memory_order_relaxed) &&
                       job.seq < cancel_from_.load(std::memory_order_relaxed);
            };
            bool worked = needed() && runner_.work(job, needed, *out);
            if (!worked) {
                out->run = job.run;
                out->seq = job.seq;
                out->pause_at = job.pause_at;
                out->worked = 0;
            }
            {
                std::lock_guard lock(mutex_);
                if (!ended_.load()) outbox_.push_back(*out);
                working_ = false;
            }
            changed_.notify_all();
        }
    }

    JobRunner runner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<JobMessage> queue_;
    std::vector<ResultMessage> outbox_;
    bool working_ = false;
    bool quit_ = false;
    std::atomic<bool> ended_{true};
    std::atomic<std::uint64_t> cancel_from_{subtree::kNever};
    std::thread thread_;  // last: it starts once the rest is there
};

MpiSearch::MpiSearch(const Cluster& cluster, std::vector<unsigned> threads_of_ranks,
                     std::unique_ptr<SharedSearch> local)
    : cluster_(cluster),
      threads_(std::move(threads_of_ranks)),
      outstanding_(threads_.size(), 0),
      window_(std::size_t{kRoomPerRank} * threads_.size() + 16),
      slots_(std::make_unique<Slot[]>(window_)),
      snapshots_(window_),
      live_(std::make_unique<SkeletonState>()),
      rebuilt_(std::make_unique<SkeletonState>()),
      incoming_(std::make_unique<ResultMessage>()),
      local_(std::make_unique<LocalWorker>(std::move(local))) {
    threads_[0] = local_->threads();
}

MpiSearch::~MpiSearch() = default;

unsigned MpiSearch::workers() const {
    return std::accumulate(threads_.begin(), threads_.end(), 0u);
}

MpiSearch::Slot& MpiSearch::slot(std::uint64_t seq) {
    return slots_[seq % window_];
}

plain::Stop MpiSearch::run(plain::Walk& w, Progress& progress, int target,
                           std::uint64_t max_attempts, const SearchSharing& sharing, bool detect,
                           const plain::NumberedRows* numbered) {
    return plain::with_walk_kind(detect, numbered, [&](auto d, const auto& rows) {
        return run_as<decltype(d)::value>(w, progress, target, max_attempts, sharing, numbered,
                                          rows);
    });
}

void MpiSearch::deliver(const ResultMessage& r, std::uint64_t produced) {
    if (r.run != run_ || r.worked == 0 || r.seq >= produced) return;
    Slot& s = slot(r.seq);
    if (s.seq != r.seq || s.pause_at != r.pause_at || s.done) return;
    s.result = r.result;
    if (r.result.end == SubtreeResult::End::Paused) s.paused = r.paused;
    s.done = true;
}

void MpiSearch::end_run() {
    for (int r = 1; r < cluster_.size(); ++r) cluster_.send(run_, r, kEnd);
    local_->end();
    outstanding_[0] = 0;
    int waiting = cluster_.size() - 1;
    while (waiting > 0) {
        Cluster::Waiting w;
        if (!cluster_.poll(w)) {
            // A lost rank never answers: the job ends without it.
            if (cluster_.lost()) return;
            std::this_thread::sleep_for(kIdle);
            continue;
        }
        if (w.tag == kResult) {
            cluster_.receive(*incoming_, w.from, kResult);
        } else if (w.tag == kDone) {
            std::uint64_t which = 0;
            cluster_.receive(which, w.from, kDone);
            if (which == run_) {
                outstanding_[static_cast<std::size_t>(w.from)] = 0;
                --waiting;
            }
        } else {
            throw std::runtime_error("parcours-mpi: an unexpected message on rank 0");
        }
    }
}

// Rank 0's side of the driver: the subtrees handed on in order to the
// ranks with room for them, and their results taken in. A subtree worked
// past the attempt limit is worked again, told to pause at the limit, and
// the later ones are cancelled. The run is open on every rank for as long
// as the crew lives: nothing of it is left anywhere after.
class MpiSearch::RankCrew {
public:
    explicit RankCrew(MpiSearch& search) : search_(search) {}
    ~RankCrew() {
        // A rank that cannot be told the run is over would work on for ever:
        // the job cannot go on.
        try {
            end();
        } catch (...) {
            MPI_Abort(MPI_COMM_WORLD, 1);
        }
    }
    RankCrew(const RankCrew&) = delete;
    RankCrew& operator=(const RankCrew&) = delete;

    SubtreeJob& job_slot(std::uint64_t seq) { return search_.slot(seq).job; }
    const SubtreeJob& job(std::uint64_t seq) { return search_.slot(seq).job; }
    void handed_out(std::uint64_t seq) {
        Slot& s = search_.slot(seq);
        s.seq = seq;
        s.pause_at = subtree::kNever;
        s.done = false;
    }
    // Handed on in order, to the rank with the most room.
    bool hand_on(std::uint64_t, std::uint64_t produced) {
        const std::uint64_t from = dispatched_;
        std::vector<unsigned>& outstanding = search_.outstanding_;
        while (dispatched_ < produced) {
            const auto most_room = std::min_element(outstanding.begin(), outstanding.end());
            if (*most_room >= kRoomPerRank) break;
            const auto rank = static_cast<int>(most_room - outstanding.begin());
            const Slot& s = search_.slot(dispatched_);
            const JobMessage job{search_.run_, s.seq, s.pause_at, s.job};
            if (rank == 0)
                search_.local_->push(job);
            else
                search_.cluster_.send(job, rank, kJob);
            ++*most_room;
            ++dispatched_;
        }
        return dispatched_ != from;
    }
    bool collect(std::uint64_t produced) {
        bool came = false;
        Cluster::Waiting w;
        while (search_.cluster_.poll(w)) {
            if (w.tag != kResult)
                throw std::runtime_error("parcours-mpi: an unexpected message on rank 0");
            search_.cluster_.receive(*search_.incoming_, w.from, kResult);
            --search_.outstanding_[static_cast<std::size_t>(w.from)];
            search_.deliver(*search_.incoming_, produced);
            came = true;
        }
        search_.local_->take_results(local_results_);
        for (const ResultMessage& r : local_results_) {
            --search_.outstanding_[0];
            search_.deliver(r, produced);
            came = true;
        }
        return came;
    }
    const SubtreeResult* result(std::uint64_t seq) {
        const Slot& s = search_.slot(seq);
        return s.done ? &s.result : nullptr;
    }
    // A rank is told where to pause only when a subtree is worked again.
    void pause_at(std::uint64_t, std::uint64_t) {}
    bool work_again(std::uint64_t seq, std::uint64_t attempts) {
        const CancelMessage cancel{search_.run_, seq + 1};
        for (int r = 1; r < search_.cluster_.size(); ++r) search_.cluster_.send(cancel, r, kCancel);
        search_.local_->cancel_from(seq + 1);
        Slot& s = search_.slot(seq);
        s.pause_at = attempts;
        s.done = false;
        dispatched_ = seq;
        return true;
    }
    void taken(std::uint64_t, std::uint64_t) {}
    void between(bool busy, std::uint64_t, std::uint64_t) {
        if (!busy) std::this_thread::sleep_for(kIdle);
    }
    void end() {
        if (open_) {
            open_ = false;
            search_.end_run();
        }
    }
    // The slot of the last subtree taken back.
    const PausedPath& paused(std::uint64_t merged) {
        return search_.slot(merged > 0 ? merged - 1 : 0).paused;
    }

private:
    MpiSearch& search_;
    std::uint64_t dispatched_ = 0;
    std::vector<ResultMessage> local_results_;
    bool open_ = true;
};

void MpiSearch::begin_run(int target, const SearchSharing& sharing, bool detect,
                          const plain::NumberedRows* numbered) {
    ++run_;
    auto params = std::make_unique<RunParams>();
    params->run = run_;
    params->target = target;
    params->detect = detect ? 1 : 0;
    params->numbered = numbered != nullptr ? 1 : 0;
    params->split_depth = sharing.split_depth;
    params->detect_split_depth = sharing.detect_split_depth;
    // A subtree handed to a rank is long, most of the time: its threads join
    // in at once.
    params->alone_for = kJobAloneFor;
    if (numbered != nullptr) params->rows = *numbered;
    for (int r = 1; r < cluster_.size(); ++r) cluster_.send(*params, r, kBegin);
    local_->begin(*params);
    std::fill(outstanding_.begin(), outstanding_.end(), 0u);
}

template <bool Detect, class Rows>
plain::Stop MpiSearch::run_as(plain::Walk& w, Progress& progress, int target,
                              std::uint64_t max_attempts, const SearchSharing& sharing,
                              const plain::NumberedRows* numbered, const Rows& rows) {
    const int split = split_depth_for(
        w, target, Detect ? sharing.mpi_detect_split_depth : sharing.mpi_split_depth);
    plain::Stop stop = plain::Stop::Limit;
    if (!start_sharing<Detect>(w, rows, progress, target, max_attempts, sharing.alone_for, split,
                               stop))
        return stop;
    begin_run(target, sharing, Detect, numbered);
    RankCrew crew(*this);
    SharedRun<Detect, Rows> shared(rows, w, progress, split, max_attempts, snapshots_, *live_,
                                   *rebuilt_);
    return SharingDriver<Detect, Rows, RankCrew>(shared, progress, crew, window_, subtree::kNever)
        .drive();
}

}  // namespace pdc::mpi
