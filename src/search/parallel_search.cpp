// SPDX-License-Identifier: MIT
#include "search/parallel_search.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "search/progress.h"
#include "search/search_tour.h"
#include "search/shared_run.h"

namespace pdc {

namespace {

// Subtrees handed out ahead of the one taken next, per thread: enough that a
// long subtree being worked does not hold the others up.
constexpr std::size_t kWindowPerThread = 256;
// Subtrees handed out at a time, per thread, before the helpers are told:
// they need not wait for the whole window to fill.
constexpr std::size_t kBatchPerThread = 4;
// Attempts this thread walks of its own subtree between two looks at the
// rest of its work (handing out, taking back).
constexpr std::uint64_t kOwnStretch = 8192;
// How long this thread sleeps at most, waiting for the subtree it takes
// next, before it looks again whether a stop has been asked.
constexpr std::chrono::microseconds kWaitAtMost{500};
constexpr std::uint64_t kNobody = ~std::uint64_t{0};

}  // namespace

// One subtree: the job, whether it is worked, where it is to pause (once it
// is the next one in order and an attempt limit falls in it), and the result.
// Slots start on cache lines of their own: each is written by the thread that
// works it while this thread fills the next ones.
struct alignas(64) SearchPool::Slot {
    SubtreeJob job;
    std::atomic<int> done{0};
    std::atomic<std::uint64_t> pause_at{subtree::kNever};
    SubtreeResult result;
};

// What a subtree's walk looks at between two chunks.
class SearchPool::SlotControl {
public:
    SlotControl(const SearchPool& pool, std::uint64_t seq, const Slot& s)
        : pool_(pool), seq_(seq), s_(s) {}
    bool cancelled() const { return seq_ >= pool_.cancel_from_.v.load(std::memory_order_relaxed); }
    std::uint64_t pause_at() const { return s_.pause_at.load(std::memory_order_relaxed); }

private:
    const SearchPool& pool_;
    const std::uint64_t seq_;
    const Slot& s_;
};

SearchPool::SearchPool(unsigned helpers, StartThread start)
    : scratch_(std::make_unique<Scratch[]>(std::size_t{helpers} + 1)),
      window_(kWindowPerThread * (std::size_t{helpers} + 1)),
      snapshots_(window_),
      live_(std::make_unique<SkeletonState>()),
      rebuilt_(std::make_unique<SkeletonState>()),
      paused_(std::make_unique<PausedPath>()),
      threads_(helpers, start) {
    waiting_on_.v.store(kNobody, std::memory_order_relaxed);
}

SearchPool::~SearchPool() = default;

SearchPool::Slot& SearchPool::slot(std::uint64_t seq) {
    return slots_[seq % window_];
}

void SearchPool::wake_helpers() {
    news_.v.fetch_add(1, std::memory_order_release);
    news_.v.notify_all();
}

void SearchPool::help(unsigned id) {
    plain::Walk& scratch = scratch_[id].w;
    for (;;) {
        // Read before looking for work: news that comes after the look
        // changes it, and the wait returns at once.
        const std::uint32_t news = news_.v.load(std::memory_order_acquire);
        if (!active_.load(std::memory_order_acquire)) return;
        if (!work_once(scratch)) news_.v.wait(news, std::memory_order_acquire);
    }
}

bool SearchPool::claim(std::uint64_t& seq) {
    seq = next_claim_.v.load(std::memory_order_relaxed);
    do {
        if (seq >= produced_.v.load(std::memory_order_acquire) ||
            seq >= cancel_from_.v.load(std::memory_order_relaxed))
            return false;
    } while (!next_claim_.v.compare_exchange_weak(seq, seq + 1, std::memory_order_acq_rel));
    return true;
}

bool SearchPool::work_once(plain::Walk& scratch) {
    std::uint64_t seq = 0;
    if (!claim(seq)) return false;
    work(seq, slot(seq), scratch);
    return true;
}

void SearchPool::done(std::uint64_t seq, Slot& s) {
    // Sequentially consistent, as is this thread's look at it after it says
    // which subtree it waits for: one of the two sees the other.
    s.done.store(1, std::memory_order_seq_cst);
    if (waiting_on_.v.load(std::memory_order_seq_cst) == seq) {
        std::lock_guard lock(wait_mutex_);
        wait_.notify_one();
    }
}

void SearchPool::wait_for(std::uint64_t seq) {
    Slot& s = slot(seq);
    std::unique_lock lock(wait_mutex_);
    waiting_on_.v.store(seq, std::memory_order_seq_cst);
    wait_.wait_for(lock, kWaitAtMost, [&] { return s.done.load(std::memory_order_seq_cst) != 0; });
    waiting_on_.v.store(kNobody, std::memory_order_relaxed);
}

void SearchPool::work(std::uint64_t seq, Slot& s, plain::Walk& scratch) {
    bool worked = false;
    if (detect_) {
        worked = numbered_ != nullptr ? work_as<true>(seq, s, scratch, *numbered_)
                                      : work_as<true>(seq, s, scratch, plain::KnightRows{});
    } else {
        worked = numbered_ != nullptr ? work_as<false>(seq, s, scratch, *numbered_)
                                      : work_as<false>(seq, s, scratch, plain::KnightRows{});
    }
    if (worked) done(seq, s);
}

template <bool Detect, class Rows>
bool SearchPool::work_as(std::uint64_t seq, Slot& s, plain::Walk& scratch, const Rows& rows) {
    subtree::Work<Detect, Rows> work(s.job, rows, target_, scratch, s.result);
    SlotControl control(*this, seq, s);
    while (!work.step(control))
        if (control.cancelled()) return false;  // past the subtree that ended the run
    if (s.result.end == SubtreeResult::End::Paused) work.keep_path(s.job.depth, *paused_);
    return true;
}

plain::Stop SearchPool::run(plain::Walk& w, Progress& progress, int target,
                            std::uint64_t max_attempts, const SearchSharing& sharing, bool detect,
                            const plain::NumberedRows* numbered) {
    if (detect) {
        return numbered != nullptr
                   ? run_as<true>(w, progress, target, max_attempts, sharing, *numbered)
                   : run_as<true>(w, progress, target, max_attempts, sharing, plain::KnightRows{});
    }
    return numbered != nullptr
               ? run_as<false>(w, progress, target, max_attempts, sharing, *numbered)
               : run_as<false>(w, progress, target, max_attempts, sharing, plain::KnightRows{});
}

template <bool Detect, class Rows>
plain::Stop SearchPool::run_as(plain::Walk& w, Progress& progress, int target,
                               std::uint64_t max_attempts, const SearchSharing& sharing,
                               const Rows& rows) {
    const int split =
        split_depth_for(w, target, Detect ? sharing.detect_split_depth : sharing.split_depth);
    if (split >= target || w.avance >= max_attempts)
        return subtree::walk_on<Detect>(w, rows, progress, max_attempts);
    plain::Stop stop = plain::Stop::Limit;
    if (!walk_alone_first<Detect>(w, rows, progress, max_attempts, sharing.alone_for, split, stop))
        return stop;

    // Made for the first run that is shared out, not with the pool: most runs
    // end alone, and the window's megabytes would cost them their pages.
    if (!slots_) slots_ = std::make_unique<Slot[]>(window_);
    target_ = target;
    detect_ = Detect;
    numbered_ = nullptr;
    if constexpr (Rows::kNumbered) numbered_ = &rows;
    produced_.v.store(0, std::memory_order_relaxed);
    next_claim_.v.store(0, std::memory_order_relaxed);
    cancel_from_.v.store(kNobody, std::memory_order_relaxed);
    active_.store(true, std::memory_order_release);
    threads_.begin(*this);
    // However this run ends (a report may throw), the helpers are out of it
    // before it returns.
    struct Release {
        SearchPool* pool;
        void now() {
            if (pool == nullptr) return;
            pool->cancel_from_.v.store(0, std::memory_order_relaxed);
            pool->active_.store(false, std::memory_order_release);
            pool->wake_helpers();
            pool->threads_.wait_until_out();
            pool = nullptr;
        }
        ~Release() { now(); }
    } release{this};

    SharedRun<Detect, Rows> run(rows, w, progress, split, max_attempts, snapshots_, *live_,
                                *rebuilt_);
    std::uint64_t produced = 0;
    std::uint64_t paused_for = kNobody;  // the subtree told where to pause
    // This thread's own subtree, worked a chunk at a time between the rest.
    std::optional<subtree::Work<Detect, Rows>> own;
    std::uint64_t own_seq = 0;

    const std::size_t batch = kBatchPerThread * (std::size_t{helpers()} + 1);
    while (!run.ended()) {
        const std::uint64_t was_produced = produced;
        while (produced - run.merged() < window_ && produced - was_produced < batch) {
            Slot& s = slot(produced);
            if (!run.hand_out(s.job)) break;
            s.done.store(0, std::memory_order_relaxed);
            s.pause_at.store(subtree::kNever, std::memory_order_relaxed);
            produced_.v.store(++produced, std::memory_order_release);
        }
        if (produced != was_produced) wake_helpers();

        while (run.merged() < produced) {
            const std::uint64_t seq = run.merged();
            Slot& s = slot(seq);
            const bool worked = s.done.load(std::memory_order_acquire) != 0;
            using Next = typename SharedRun<Detect, Rows>::Next;
            const Next next = run.take_next(s.job, worked ? &s.result : nullptr);
            if (next == Next::NotYet && paused_for != seq) {
                // It is the next one in order: where the limit falls in it
                // is known now.
                s.pause_at.store(run.budget(s.job), std::memory_order_relaxed);
                paused_for = seq;
            }
            // Worked past the limit before it was told: a single walk finds
            // the attempt again from just before it.
            if (next == Next::PassedLimit) run.end_alone();
            if (next != Next::Taken) break;
        }
        if (run.ended() || run.all_taken(produced)) break;
        if (progress.stop_pending()) {
            run.end_alone();
            break;
        }
        // This thread's share of the work, a chunk at a time; with nothing
        // to work, it waits for the subtree it takes next.
        if (!own && claim(own_seq))
            own.emplace(slot(own_seq).job, rows, target, scratch_[helpers()].w,
                        slot(own_seq).result);
        if (own) {
            Slot& s = slot(own_seq);
            const SlotControl control(*this, own_seq, s);
            if (own->step(control, kOwnStretch)) {
                if (s.result.end == SubtreeResult::End::Paused)
                    own->keep_path(s.job.depth, *paused_);
                own.reset();
                done(own_seq, s);
            }
        } else if (run.merged() < produced) {
            wait_for(run.merged());
        }
    }

    own.reset();
    release.now();
    return run.finish(*paused_);
}

}  // namespace pdc
