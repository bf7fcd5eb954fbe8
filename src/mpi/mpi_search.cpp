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
        return run_as<decltype(d)::value>(w, progress, target, max_attempts, sharing, rows,
                                          numbered != nullptr);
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

template <bool Detect, class Rows>
plain::Stop MpiSearch::run_as(plain::Walk& w, Progress& progress, int target,
                              std::uint64_t max_attempts, const SearchSharing& sharing,
                              const Rows& rows, bool numbered) {
    const int split = split_depth_for(
        w, target, Detect ? sharing.mpi_detect_split_depth : sharing.mpi_split_depth);
    if (split >= target || w.avance >= max_attempts)
        return subtree::walk_on<Detect>(w, rows, progress, max_attempts);
    plain::Stop stop = plain::Stop::Limit;
    if (!walk_alone_first<Detect>(w, rows, progress, max_attempts, sharing.alone_for, split, stop))
        return stop;

    ++run_;
    auto params = std::make_unique<RunParams>();
    params->run = run_;
    params->target = target;
    params->detect = Detect ? 1 : 0;
    params->numbered = numbered ? 1 : 0;
    params->split_depth = sharing.split_depth;
    params->detect_split_depth = sharing.detect_split_depth;
    // A subtree handed to a rank is long, most of the time: its threads join
    // in at once.
    params->alone_for = kJobAloneFor;
    if constexpr (Rows::kNumbered) params->rows = rows;
    for (int r = 1; r < cluster_.size(); ++r) cluster_.send(*params, r, kBegin);
    local_->begin(*params);
    std::fill(outstanding_.begin(), outstanding_.end(), 0u);
    // However this run ends (a report may throw), every rank is out of it
    // before it returns.
    struct EndOnEveryRank {
        MpiSearch* search;
        void now() {
            if (search != nullptr) std::exchange(search, nullptr)->end_run();
        }
        ~EndOnEveryRank() {
            // A rank that cannot be told the run is over would work on for
            // ever: the job cannot go on.
            try {
                now();
            } catch (...) {
                MPI_Abort(MPI_COMM_WORLD, 1);
            }
        }
    } end{this};

    SharedRun<Detect, Rows> shared(rows, w, progress, split, max_attempts, snapshots_, *live_,
                                   *rebuilt_);
    using Next = typename SharedRun<Detect, Rows>::Next;
    std::uint64_t produced = 0;
    std::uint64_t dispatched = 0;
    std::uint64_t last_needed = subtree::kNever;  // none after it once the limit falls in it
    std::vector<ResultMessage> local_results;

    while (!shared.ended()) {
        bool busy = false;
        while (produced - shared.merged() < window_ && produced <= last_needed) {
            Slot& s = slot(produced);
            if (!shared.hand_out(s.job)) break;
            s.seq = produced;
            s.pause_at = subtree::kNever;
            s.done = false;
            ++produced;
            busy = true;
        }
        // Handed on in order, to the rank with the most room.
        while (dispatched < produced) {
            const auto most_room = std::min_element(outstanding_.begin(), outstanding_.end());
            if (*most_room >= kRoomPerRank) break;
            const auto rank = static_cast<int>(most_room - outstanding_.begin());
            const Slot& s = slot(dispatched);
            const JobMessage job{run_, s.seq, s.pause_at, s.job};
            if (rank == 0)
                local_->push(job);
            else
                cluster_.send(job, rank, kJob);
            ++*most_room;
            ++dispatched;
            busy = true;
        }
        Cluster::Waiting came;
        while (cluster_.poll(came)) {
            if (came.tag != kResult)
                throw std::runtime_error("parcours-mpi: an unexpected message on rank 0");
            cluster_.receive(*incoming_, came.from, kResult);
            --outstanding_[static_cast<std::size_t>(came.from)];
            deliver(*incoming_, produced);
            busy = true;
        }
        local_->take_results(local_results);
        for (const ResultMessage& r : local_results) {
            --outstanding_[0];
            deliver(r, produced);
            busy = true;
        }

        while (shared.merged() < produced) {
            Slot& s = slot(shared.merged());
            const Next next = shared.take_next(s.job, s.done ? &s.result : nullptr);
            if (next == Next::PassedLimit) {
                // The limit falls in this subtree: the later ones are needed
                // no more, and this one is worked again, told to pause there.
                const std::uint64_t seq = shared.merged();
                const CancelMessage cancel{run_, seq + 1};
                for (int r = 1; r < cluster_.size(); ++r) cluster_.send(cancel, r, kCancel);
                local_->cancel_from(seq + 1);
                s.pause_at = shared.budget(s.job);
                s.done = false;
                last_needed = seq;
                produced = seq + 1;
                dispatched = seq;
                busy = true;
                break;
            }
            if (next != Next::Taken) break;
            busy = true;
        }
        if (shared.ended() || shared.all_taken(produced)) break;
        if (progress.stop_pending()) {
            shared.end_alone();
            break;
        }
        if (!busy) std::this_thread::sleep_for(kIdle);
    }

    end.now();
    return shared.finish(slot(shared.merged() > 0 ? shared.merged() - 1 : 0).paused);
}

}  // namespace pdc::mpi
