// SPDX-License-Identifier: MIT
#include "search/parallel_search.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>

#include "search/progress.h"
#include "search/search_tour.h"
#include "search/shared_run.h"
#include "search/sharing_driver.h"

namespace pdc {

namespace {

// Subtrees handed out ahead of the one taken next, per thread: enough that a
// long subtree being worked does not hold the others up. A level shared out
// again is short-lived and keeps fewer.
constexpr std::size_t kWindowPerThread = 256;
constexpr std::size_t kNestedWindowPerThread = 64;
// Subtrees handed out at a time, per thread, before the helpers are told:
// they need not wait for the whole window to fill.
constexpr std::size_t kBatchPerThread = 4;
// Attempts a driver walks of its own subtree between two looks at the rest
// of its work (handing out, taking back).
constexpr std::uint64_t kOwnStretch = 8192;
// How long a driver sleeps at most, waiting for the subtree it takes next,
// before it looks again whether a stop has been asked.
constexpr std::chrono::microseconds kWaitAtMost{500};
constexpr std::uint64_t kNobody = ~std::uint64_t{0};

// A counter that some threads write while the others read it, alone on its
// cache line.
template <class T>
struct alignas(64) Hot {
    std::atomic<T> v{};
};

}  // namespace

// One subtree: the job, whether it is worked, where it is to pause (once it
// is the next one in order and an attempt limit falls in it), and the result.
// Slots start on cache lines of their own: each is written by the thread that
// works it while the driver fills the next ones.
struct alignas(64) SearchPool::Slot {
    SubtreeJob job;
    std::atomic<int> done{0};
    std::atomic<std::uint64_t> pause_at{subtree::kNever};
    SubtreeResult result;
};

// Frees slots built or not.
struct SearchPool::SlotsFree {
    void operator()(Slot* slots) const {
        // Built or not, a slot needs no undoing.
        static_assert(std::is_trivially_destructible_v<Slot>);
        ::operator delete (slots, std::align_val_t{alignof(Slot)});
    }
};

namespace {

template <class Slot, class Free>
std::unique_ptr<Slot[], Free> unbuilt_slots(std::size_t count) {
    void* memory = ::operator new (count * sizeof(Slot), std::align_val_t{alignof(Slot)});
    return std::unique_ptr<Slot[], Free>(static_cast<Slot*>(memory));
}

// Builds share `share` of `shares` of the count slots.
template <class Slot>
void build_share(Slot* slots, std::size_t count, std::size_t share, std::size_t shares) {
    std::uninitialized_default_construct(slots + count * share / shares,
                                         slots + count * (share + 1) / shares);
}

}  // namespace

// One level of sharing: the run itself (level 0), or a long subtree of the
// level above shared out again. Its driver hands its subtrees out into the
// slots and takes them back in order; every thread may work them.
struct SearchPool::Level {
    explicit Level(std::size_t w)
        : window(w),
          snapshots(w),
          live(std::make_unique<SkeletonState>()),
          rebuilt(std::make_unique<SkeletonState>()),
          paused(std::make_unique<PausedPath>()),
          own_scratch(std::make_unique<Scratch>()) {
        cancel_from.v.store(kNobody);
        waiting_on.v.store(kNobody);
    }
    Slot& slot(std::uint64_t seq) { return slots[seq % window]; }

    const std::size_t window;
    // Made when the level is first shared out, not with the pool: most runs
    // end alone, and the window's megabytes would cost them their pages.
    // Taken from the heap unbuilt and built by the threads that use them
    // (BuildSlots), so that the pages are taken on many threads at once, not
    // all on the one that hands the subtrees out.
    std::unique_ptr<Slot[], SlotsFree> slots;
    SkeletonSnapshots snapshots;
    std::unique_ptr<SkeletonState> live;
    std::unique_ptr<SkeletonState> rebuilt;
    std::unique_ptr<PausedPath> paused;  // of the subtree of this level that paused
    // The walk the driver works its own subtrees of this level on (level 0
    // uses the driver's own scratch).
    std::unique_ptr<Scratch> own_scratch;
    std::atomic<bool> active{false};
    std::atomic<bool> taken{false};  // a driver has it (levels below 0)
    int split = 0;
    Hot<std::uint64_t> produced;
    Hot<std::uint64_t> next_claim;
    Hot<std::uint64_t> cancel_from;
    Hot<std::uint64_t> merged;  // taken back so far: the next one in order
    Hot<unsigned> working;      // threads at work on its subtrees
    // The driver's wait for the subtree it takes next.
    std::mutex wait_mutex;
    std::condition_variable wait;
    Hot<std::uint64_t> waiting_on;
};

// What a subtree's walk looks at between two chunks.
class SearchPool::SlotControl {
public:
    SlotControl(const Level& level, std::uint64_t seq, const Slot& s)
        : level_(level), seq_(seq), s_(s) {}
    bool cancelled() const { return seq_ >= level_.cancel_from.v.load(std::memory_order_relaxed); }
    std::uint64_t pause_at() const { return s_.pause_at.load(std::memory_order_relaxed); }

private:
    const Level& level_;
    const std::uint64_t seq_;
    const Slot& s_;
};

// The reports of a subtree shared out again: only whether it is still
// needed (its level may cancel it), through the time ticks.
class SearchPool::LevelSink final : public SearchSink {
public:
    LevelSink(const Level& level, std::uint64_t seq) : level_(level), seq_(seq) {}
    void new_highest(int) override {}
    bool tick(std::uint64_t, std::uint64_t) override { return !stop_pending(); }
    bool stop_pending() const override {
        return seq_ >= level_.cancel_from.v.load(std::memory_order_relaxed);
    }
    bool draws_live() const override { return false; }
    void square_shown(int, int) override {}
    void square_cleared(int) override {}

private:
    const Level& level_;
    const std::uint64_t seq_;
};

// The slots of a level, built a share by each thread: the helpers' ids,
// and this thread's last.
class SearchPool::BuildSlots final : public HelperThreads::Work {
public:
    BuildSlots(Level& level, unsigned shares) : level_(level), shares_(shares) {
        level.slots = unbuilt_slots<Slot, SlotsFree>(level.window);
    }
    void help(unsigned id) override { build_share(level_.slots.get(), level_.window, id, shares_); }

private:
    Level& level_;
    const unsigned shares_;
};

// The pool's side of the driver of level k: the helpers told of the
// subtrees handed out, and the driver's own turns between two rounds, a
// stretch at a time, at a subtree of its level or a deeper one (with nothing
// to work, it waits for the one it takes next). The level is open for as
// long as the crew lives: no thread is at work on its subtrees after.
template <bool Detect, class Rows>
class SearchPool::LevelCrew {
public:
    LevelCrew(SearchPool& pool, int k, const Rows& rows)
        : pool_(pool),
          k_(k),
          level_(pool.level_at(k)),
          rows_(rows),
          own_scratch_(k == 0 ? pool.scratch_[pool.helpers()].w : level_.own_scratch->w) {
        // Read by the other threads only through a subtree claimed, after the
        // release of the count of subtrees handed out.
        if (!level_.slots) BuildSlots(level_, 1).help(0);  // all on this thread
        level_.produced.v.store(0, std::memory_order_relaxed);
        level_.next_claim.v.store(0, std::memory_order_relaxed);
        level_.merged.v.store(0, std::memory_order_relaxed);
        level_.cancel_from.v.store(kNobody, std::memory_order_relaxed);
        level_.active.store(true, std::memory_order_release);
    }
    ~LevelCrew() { end(); }
    LevelCrew(const LevelCrew&) = delete;
    LevelCrew& operator=(const LevelCrew&) = delete;

    SubtreeJob& job_slot(std::uint64_t seq) { return level_.slot(seq).job; }
    const SubtreeJob& job(std::uint64_t seq) { return level_.slot(seq).job; }
    void handed_out(std::uint64_t seq) {
        Slot& s = level_.slot(seq);
        s.done.store(0, std::memory_order_relaxed);
        s.pause_at.store(subtree::kNever, std::memory_order_relaxed);
        level_.produced.v.store(seq + 1, std::memory_order_release);
    }
    bool hand_on(std::uint64_t from, std::uint64_t produced) {
        if (produced != from) pool_.wake_helpers();
        return false;
    }
    bool collect(std::uint64_t) { return false; }
    const SubtreeResult* result(std::uint64_t seq) {
        const Slot& s = level_.slot(seq);
        return s.done.load(std::memory_order_acquire) != 0 ? &s.result : nullptr;
    }
    void pause_at(std::uint64_t seq, std::uint64_t attempts) {
        level_.slot(seq).pause_at.store(attempts, std::memory_order_relaxed);
    }
    bool work_again(std::uint64_t, std::uint64_t) { return false; }
    void taken(std::uint64_t merged, std::uint64_t attempts) {
        level_.merged.v.store(merged, std::memory_order_release);
        if (k_ != 0) return;
        const std::uint64_t now = pool_.share_again_threshold(attempts);
        if (now != pool_.share_again_now_.load(std::memory_order_relaxed))
            pool_.share_again_now_.store(now, std::memory_order_relaxed);
    }
    void between(bool, std::uint64_t next, std::uint64_t produced) {
        if (!own_) {
            int from = 0;
            std::uint64_t seq = 0;
            if (pool_.enter_any(k_, from, seq)) own_.emplace(pool_, from, seq, rows_, own_scratch_);
        }
        if (own_) {
            if (pool_.turn<Detect>(own_->k, own_->seq, own_->work, own_scratch_, rows_,
                                   kOwnStretch) != Turn::Going)
                own_.reset();
        } else if (next < produced) {
            pool_.wait_for(k_, next);
        }
    }
    void end() {
        own_.reset();
        if (!level_.active.load(std::memory_order_relaxed)) return;
        level_.cancel_from.v.store(0, std::memory_order_relaxed);
        level_.active.store(false, std::memory_order_seq_cst);
        pool_.wake_helpers();
        for (unsigned n = level_.working.v.load(std::memory_order_seq_cst); n != 0;
             n = level_.working.v.load(std::memory_order_seq_cst))
            level_.working.v.wait(n, std::memory_order_seq_cst);
    }
    const PausedPath& paused(std::uint64_t) const { return *level_.paused; }

private:
    // The driver's own subtree, of level k, counted among that level's
    // workers for as long as it is held.
    struct Own {
        Own(SearchPool& p, int level, std::uint64_t s, const Rows& rows, plain::Walk& w)
            : pool(p),
              k(level),
              seq(s),
              work(p.level_at(k).slot(seq).job, rows, p.target_, w,
                   p.level_at(k).slot(seq).result) {}
        ~Own() { pool.leave(k); }
        Own(const Own&) = delete;
        Own& operator=(const Own&) = delete;
        SearchPool& pool;
        const int k;
        const std::uint64_t seq;
        subtree::Work<Detect, Rows> work;
    };

    SearchPool& pool_;
    const int k_;
    Level& level_;
    const Rows& rows_;
    plain::Walk& own_scratch_;
    std::optional<Own> own_;
};

SearchPool::SearchPool(unsigned helpers, StartThread start)
    : scratch_(std::make_unique<Scratch[]>(std::size_t{helpers} + 1)), threads_(helpers, start) {
    const std::size_t threads = std::size_t{helpers} + 1;
    for (int k = 0; k < kLevels; ++k)
        levels_[static_cast<std::size_t>(k)] =
            std::make_unique<Level>((k == 0 ? kWindowPerThread : kNestedWindowPerThread) * threads);
}

SearchPool::~SearchPool() = default;

void SearchPool::wake_helpers() {
    news_.fetch_add(1, std::memory_order_release);
    news_.notify_all();
}

void SearchPool::help(unsigned id) {
    plain::Walk& scratch = scratch_[id].w;
    for (;;) {
        // Read before looking for work: news that comes after the look
        // changes it, and the wait returns at once.
        const std::uint32_t news = news_.load(std::memory_order_acquire);
        if (!active_.load(std::memory_order_acquire)) return;
        if (!work_once(scratch)) news_.wait(news, std::memory_order_acquire);
    }
}

bool SearchPool::claim(int k, std::uint64_t& seq) {
    Level& level = level_at(k);
    if (!level.active.load(std::memory_order_acquire)) return false;
    seq = level.next_claim.v.load(std::memory_order_relaxed);
    do {
        if (seq >= level.produced.v.load(std::memory_order_acquire) ||
            seq >= level.cancel_from.v.load(std::memory_order_relaxed))
            return false;
    } while (!level.next_claim.v.compare_exchange_weak(seq, seq + 1, std::memory_order_acq_rel));
    return true;
}

bool SearchPool::enter_any(int to, int& k, std::uint64_t& seq) {
    // The deepest level first: its subtrees hold up every level above. A
    // thread counts itself in before it claims, so that a level's end that
    // has seen no one at work on it finds no one claiming either.
    for (k = kLevels - 1; k >= to; --k) {
        level_at(k).working.v.fetch_add(1, std::memory_order_seq_cst);
        if (claim(k, seq)) return true;
        leave(k);
    }
    return false;
}

void SearchPool::leave(int k) {
    Level& level = level_at(k);
    if (level.working.v.fetch_sub(1, std::memory_order_seq_cst) == 1) level.working.v.notify_all();
}

bool SearchPool::work_once(plain::Walk& scratch) {
    int k = 0;
    std::uint64_t seq = 0;
    if (!enter_any(0, k, seq)) return false;
    work(k, seq, scratch);
    leave(k);
    return true;
}

void SearchPool::done(int k, std::uint64_t seq) {
    Level& level = level_at(k);
    Slot& s = level.slot(seq);
    // Sequentially consistent, as is the driver's look at it after it says
    // which subtree it waits for: one of the two sees the other.
    s.done.store(1, std::memory_order_seq_cst);
    if (level.waiting_on.v.load(std::memory_order_seq_cst) == seq) {
        std::lock_guard lock(level.wait_mutex);
        level.wait.notify_one();
    }
}

void SearchPool::wait_for(int k, std::uint64_t seq) {
    Level& level = level_at(k);
    Slot& s = level.slot(seq);
    std::unique_lock lock(level.wait_mutex);
    level.waiting_on.v.store(seq, std::memory_order_seq_cst);
    level.wait.wait_for(lock, kWaitAtMost,
                        [&] { return s.done.load(std::memory_order_seq_cst) != 0; });
    level.waiting_on.v.store(kNobody, std::memory_order_relaxed);
}

void SearchPool::work(int k, std::uint64_t seq, plain::Walk& scratch) {
    plain::with_walk_kind(detect_, numbered_, [&](auto detect, const auto& rows) {
        constexpr bool kDetect = decltype(detect)::value;
        Slot& s = level_at(k).slot(seq);
        subtree::Work<kDetect, std::decay_t<decltype(rows)>> work(s.job, rows, target_, scratch,
                                                                  s.result);
        while (turn<kDetect>(k, seq, work, scratch, rows, subtree::kChunk) == Turn::Going) {
        }
    });
}

template <bool Detect, class Rows>
SearchPool::Turn SearchPool::turn(int k, std::uint64_t seq, subtree::Work<Detect, Rows>& work,
                                  plain::Walk& scratch, const Rows& rows, std::uint64_t stretch) {
    Level& level = level_at(k);
    const Slot& s = level.slot(seq);
    const SlotControl control(level, seq, s);
    if (work.step(control, stretch)) {
        if (s.result.end == SubtreeResult::End::Paused) work.keep_path(s.job.depth, *level.paused);
    } else {
        if (control.cancelled()) return Turn::Cancelled;  // past the subtree that ended the run
        if (!worth_sharing_again(k, seq, scratch.avance)) return Turn::Going;
        // Long, and the subtree its level waits for: shared out again, one
        // level down, driven from here.
        if (!share_again<Detect>(k, seq, scratch, work.max_depth(), rows)) return Turn::Cancelled;
    }
    done(k, seq);
    return Turn::Worked;
}

std::uint64_t SearchPool::share_again_threshold(std::uint64_t attempts) const {
    // A power of two, so that it moves a few times in a run and the driver
    // seldom writes it.
    return std::clamp(std::bit_floor(attempts >> share_again_shift_), share_again_first_,
                      share_again_after_);
}

bool SearchPool::worth_sharing_again(int k, std::uint64_t seq, std::uint64_t attempts) {
    if (k + 1 >= kLevels || attempts < share_again_now_.load(std::memory_order_relaxed))
        return false;
    // Only the subtree the level waits for: the others may never be needed.
    if (seq != level_at(k).merged.v.load(std::memory_order_acquire)) return false;
    bool free = false;
    return level_at(k + 1).taken.compare_exchange_strong(free, true);
}

template <bool Detect, class Rows>
bool SearchPool::share_again(int k, std::uint64_t seq, plain::Walk& w, int max_depth,
                             const Rows& rows) {
    Level& level = level_at(k);
    Slot& s = level.slot(seq);
    // Its attempts counted within the subtree, up to the pause it was told,
    // if any; only the steps deeper than it has been are news.
    LevelSink sink(level, seq);
    const std::uint64_t pause = s.pause_at.load(std::memory_order_relaxed);
    const std::uint64_t limit = pause == subtree::kNever ? kNoAttemptLimit : pause;
    Progress progress(sink, target_, w.avance, limit, max_depth);
    progress.keep_first_reach(s.result.first_reach);
    // Split deeper than the level above, and walked alone first as a run
    // is, until no root handed out can be a new highest step.
    const int split = split_depth_for(w, target_, level.split + split_step_);
    plain::Stop stop = plain::Stop::Limit;
    if (start_sharing<Detect>(w, rows, progress, target_, limit, 1, split, stop))
        stop = run_level<Detect>(k + 1, split, w, progress, limit, rows);
    level_at(k + 1).taken.store(false, std::memory_order_release);
    if (stop == plain::Stop::Limit && progress.stop_asked()) return false;
    const SubtreeResult::End end = stop == plain::Stop::Target      ? SubtreeResult::End::Reached
                                   : stop == plain::Stop::Exhausted ? SubtreeResult::End::Failed
                                                                    : SubtreeResult::End::Paused;
    subtree::result_of(w, end, progress.max_index(), Detect, s.result);
    if (end == SubtreeResult::End::Paused)
        subtree::keep_path(w, s.job.depth, Detect, *level.paused);
    return true;
}

void SearchPool::set_up(int target, std::uint64_t attempts, const SearchSharing& sharing,
                        bool detect, const plain::NumberedRows* numbered) {
    target_ = target;
    detect_ = detect;
    numbered_ = numbered;
    share_again_after_ = std::max<std::uint64_t>(sharing.share_again_after, subtree::kChunk);
    share_again_first_ =
        detect
            ? std::min(share_again_after_,
                       std::max<std::uint64_t>(sharing.detect_share_again_first, subtree::kChunk))
            : share_again_after_;
    share_again_shift_ = std::clamp(sharing.share_again_shift, 0, 63);
    share_again_now_.store(share_again_threshold(attempts), std::memory_order_relaxed);
    split_step_ = std::max(sharing.split_again_step, 1);
    batch_ = kBatchPerThread * (std::size_t{helpers()} + 1);
}

plain::Stop SearchPool::run(plain::Walk& w, Progress& progress, int target,
                            std::uint64_t max_attempts, const SearchSharing& sharing, bool detect,
                            const plain::NumberedRows* numbered) {
    return plain::with_walk_kind(detect, numbered, [&](auto d, const auto& rows) {
        return run_as<decltype(d)::value>(w, progress, target, max_attempts, sharing, numbered,
                                          rows);
    });
}

template <bool Detect, class Rows>
plain::Stop SearchPool::run_as(plain::Walk& w, Progress& progress, int target,
                               std::uint64_t max_attempts, const SearchSharing& sharing,
                               const plain::NumberedRows* numbered, const Rows& rows) {
    const int split =
        split_depth_for(w, target, Detect ? sharing.detect_split_depth : sharing.split_depth);
    plain::Stop stop = plain::Stop::Limit;
    if (!start_sharing<Detect>(w, rows, progress, target, max_attempts, sharing.alone_for, split,
                               stop))
        return stop;
    set_up(target, w.avance, sharing, Detect, numbered);
    if (!levels_[0]->slots) {
        BuildSlots build(*levels_[0], workers());
        threads_.begin(build);
        build.help(helpers());
        threads_.wait_until_out();
    }
    active_.store(true, std::memory_order_release);
    threads_.begin(*this);
    // However this run ends (a report may throw), the helpers are out of it
    // before it returns.
    struct Release {
        SearchPool* pool;
        ~Release() {
            pool->active_.store(false, std::memory_order_release);
            pool->wake_helpers();
            pool->threads_.wait_until_out();
        }
    } release{this};
    return run_level<Detect>(0, split, w, progress, max_attempts, rows);
}

template <bool Detect, class Rows>
plain::Stop SearchPool::run_level(int k, int split, plain::Walk& w, Progress& progress,
                                  std::uint64_t max_attempts, const Rows& rows) {
    Level& level = level_at(k);
    level.split = split;
    LevelCrew<Detect, Rows> crew(*this, k, rows);
    SharedRun<Detect, Rows> run(rows, w, progress, split, max_attempts, level.snapshots,
                                *level.live, *level.rebuilt);
    return SharingDriver<Detect, Rows, LevelCrew<Detect, Rows>>(run, progress, crew, level.window,
                                                                batch_)
        .drive();
}

}  // namespace pdc
