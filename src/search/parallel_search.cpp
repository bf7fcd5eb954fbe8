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

// Slots are taken from the heap unbuilt, so that the threads that use them
// can build them: a window's pages are then taken on many threads at once,
// not all on the one that is to hand its subtrees out.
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
    Level& level = *levels_[static_cast<std::size_t>(k)];
    if (!level.active.load(std::memory_order_acquire)) return false;
    seq = level.next_claim.v.load(std::memory_order_relaxed);
    do {
        if (seq >= level.produced.v.load(std::memory_order_acquire) ||
            seq >= level.cancel_from.v.load(std::memory_order_relaxed))
            return false;
    } while (!level.next_claim.v.compare_exchange_weak(seq, seq + 1, std::memory_order_acq_rel));
    return true;
}

bool SearchPool::claim_any(int& k, std::uint64_t& seq, int to) {
    // The deepest level first: its subtrees hold up every level above.
    for (k = kLevels - 1; k >= to; --k)
        if (claim(k, seq)) return true;
    return false;
}

bool SearchPool::work_once(plain::Walk& scratch) {
    int k = 0;
    std::uint64_t seq = 0;
    // A helper counts itself in before it claims, so that a level's end
    // that has seen no one at work on it finds no one claiming either.
    for (k = kLevels - 1; k >= 0; --k) {
        Level& level = *levels_[static_cast<std::size_t>(k)];
        level.working.v.fetch_add(1, std::memory_order_seq_cst);
        const bool claimed = claim(k, seq);
        if (claimed) work(k, seq, scratch);
        if (level.working.v.fetch_sub(1, std::memory_order_seq_cst) == 1)
            level.working.v.notify_all();
        if (claimed) return true;
    }
    return false;
}

void SearchPool::done(int k, std::uint64_t seq) {
    Level& level = *levels_[static_cast<std::size_t>(k)];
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
    Level& level = *levels_[static_cast<std::size_t>(k)];
    Slot& s = level.slot(seq);
    std::unique_lock lock(level.wait_mutex);
    level.waiting_on.v.store(seq, std::memory_order_seq_cst);
    level.wait.wait_for(lock, kWaitAtMost,
                        [&] { return s.done.load(std::memory_order_seq_cst) != 0; });
    level.waiting_on.v.store(kNobody, std::memory_order_relaxed);
}

void SearchPool::work(int k, std::uint64_t seq, plain::Walk& scratch) {
    const bool worked =
        plain::with_walk_kind(detect_, numbered_, [&](auto detect, const auto& rows) {
            return work_as<decltype(detect)::value>(k, seq, scratch, rows);
        });
    if (worked) done(k, seq);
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
    if (seq != levels_[static_cast<std::size_t>(k)]->merged.v.load(std::memory_order_acquire))
        return false;
    bool free = false;
    return levels_[static_cast<std::size_t>(k) + 1]->taken.compare_exchange_strong(free, true);
}

template <bool Detect, class Rows>
bool SearchPool::work_as(int k, std::uint64_t seq, plain::Walk& scratch, const Rows& rows) {
    Level& level = *levels_[static_cast<std::size_t>(k)];
    Slot& s = level.slot(seq);
    subtree::Work<Detect, Rows> work(s.job, rows, target_, scratch, s.result);
    const SlotControl control(level, seq, s);
    while (!work.step(control)) {
        if (control.cancelled()) return false;  // past the subtree that ended the run
        if (worth_sharing_again(k, seq, scratch.avance))
            return share_again<Detect>(k, seq, scratch, work.max_depth(), rows);
    }
    if (s.result.end == SubtreeResult::End::Paused) work.keep_path(s.job.depth, *level.paused);
    return true;
}

template <bool Detect, class Rows>
bool SearchPool::share_again(int k, std::uint64_t seq, plain::Walk& w, int max_depth,
                             const Rows& rows) {
    Level& level = *levels_[static_cast<std::size_t>(k)];
    Slot& s = level.slot(seq);
    // Its attempts counted within the subtree, up to the pause it was told,
    // if any; only the steps deeper than it has been are news.
    LevelSink sink(level, seq);
    const std::uint64_t pause = s.pause_at.load(std::memory_order_relaxed);
    const std::uint64_t limit = pause == subtree::kNever ? kNoAttemptLimit : pause;
    Progress progress(sink, target_, w.avance, limit, max_depth);
    progress.keep_first_reach(s.result.first_reach);
    const plain::Stop stop = run_level<Detect>(k + 1, w, progress, limit, rows);
    levels_[static_cast<std::size_t>(k) + 1]->taken.store(false, std::memory_order_release);
    if (stop == plain::Stop::Limit && progress.stop_asked()) return false;
    const SubtreeResult::End end = stop == plain::Stop::Target      ? SubtreeResult::End::Reached
                                   : stop == plain::Stop::Exhausted ? SubtreeResult::End::Failed
                                                                    : SubtreeResult::End::Paused;
    subtree::result_of(w, end, progress.max_index(), Detect, s.result);
    if (end == SubtreeResult::End::Paused)
        subtree::keep_path(w, s.job.depth, Detect, *level.paused);
    return true;
}

plain::Stop SearchPool::run(plain::Walk& w, Progress& progress, int target,
                            std::uint64_t max_attempts, const SearchSharing& sharing, bool detect,
                            const plain::NumberedRows* numbered) {
    const int split =
        split_depth_for(w, target, detect ? sharing.detect_split_depth : sharing.split_depth);
    if (split >= target || w.avance >= max_attempts)
        return plain::with_walk_kind(detect, numbered, [&](auto d, const auto& rows) {
            return subtree::walk_on<decltype(d)::value>(w, rows, progress, max_attempts);
        });
    plain::Stop stop = plain::Stop::Limit;
    const bool shared = plain::with_walk_kind(detect, numbered, [&](auto d, const auto& rows) {
        return walk_alone_first<decltype(d)::value>(w, rows, progress, max_attempts,
                                                    sharing.alone_for, split, stop);
    });
    if (!shared) return stop;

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
    share_again_now_.store(share_again_threshold(w.avance), std::memory_order_relaxed);
    split_step_ = std::max(sharing.split_again_step, 1);
    batch_ = kBatchPerThread * (std::size_t{helpers()} + 1);
    levels_[0]->split = split;
    if (!levels_[0]->slots) {
        // Made by the first run shared out, so that a run that ends alone
        // does not pay their pages; built by every thread, so that this one
        // does not pay them all.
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
    return plain::with_walk_kind(detect, numbered, [&](auto d, const auto& rows) {
        return run_level<decltype(d)::value>(0, w, progress, max_attempts, rows);
    });
}

template <bool Detect, class Rows>
plain::Stop SearchPool::run_level(int k, plain::Walk& w, Progress& progress,
                                  std::uint64_t max_attempts, const Rows& rows) {
    Level& level = *levels_[static_cast<std::size_t>(k)];
    if (k > 0) {
        // One level down, split deeper than the level above; walked alone
        // first as a run is, until no root handed out can be a new highest
        // step.
        const int split = split_depth_for(
            w, target_, levels_[static_cast<std::size_t>(k) - 1]->split + split_step_);
        if (split >= target_ || w.avance >= max_attempts)
            return subtree::walk_on<Detect>(w, rows, progress, max_attempts);
        plain::Stop stop = plain::Stop::Limit;
        if (!walk_alone_first<Detect>(w, rows, progress, max_attempts, 1, split, stop)) return stop;
        level.split = split;
    }
    // Read by the other threads only through a subtree claimed, after the
    // release of the count of subtrees handed out.
    if (!level.slots) BuildSlots(level, 1).help(0);  // all on this thread
    level.produced.v.store(0, std::memory_order_relaxed);
    level.next_claim.v.store(0, std::memory_order_relaxed);
    level.merged.v.store(0, std::memory_order_relaxed);
    level.cancel_from.v.store(kNobody, std::memory_order_relaxed);
    level.active.store(true, std::memory_order_release);
    // However the level ends, no thread is at work on its subtrees after.
    struct EndLevel {
        Level& level;
        SearchPool& pool;
        void now() {
            if (!level.active.load(std::memory_order_relaxed)) return;
            level.cancel_from.v.store(0, std::memory_order_relaxed);
            level.active.store(false, std::memory_order_seq_cst);
            pool.wake_helpers();
            for (unsigned n = level.working.v.load(std::memory_order_seq_cst); n != 0;
                 n = level.working.v.load(std::memory_order_seq_cst))
                level.working.v.wait(n, std::memory_order_seq_cst);
        }
        ~EndLevel() { now(); }
    } end_level{level, *this};

    SharedRun<Detect, Rows> run(rows, w, progress, level.split, max_attempts, level.snapshots,
                                *level.live, *level.rebuilt);
    using Next = typename SharedRun<Detect, Rows>::Next;
    std::uint64_t produced = 0;
    std::uint64_t paused_for = kNobody;  // the subtree told where to pause
    // The driver's own subtree, worked a chunk at a time between the rest,
    // from its level or a deeper one; counted among the level's workers for
    // as long as it is held.
    class Own {
    public:
        Own(Level& l, std::uint64_t seq, const Rows& rows, int target, plain::Walk& w)
            : level(l), seq(seq), work(l.slot(seq).job, rows, target, w, l.slot(seq).result) {}
        ~Own() {
            if (level.working.v.fetch_sub(1, std::memory_order_seq_cst) == 1)
                level.working.v.notify_all();
        }
        Own(const Own&) = delete;
        Own& operator=(const Own&) = delete;
        Level& level;
        const std::uint64_t seq;
        subtree::Work<Detect, Rows> work;
    };
    std::optional<Own> own;
    int own_k = 0;
    plain::Walk& own_scratch = k == 0 ? scratch_[helpers()].w : level.own_scratch->w;

    while (!run.ended()) {
        const std::uint64_t was_produced = produced;
        while (produced - run.merged() < level.window && produced - was_produced < batch_) {
            Slot& s = level.slot(produced);
            if (!run.hand_out(s.job)) break;
            s.done.store(0, std::memory_order_relaxed);
            s.pause_at.store(subtree::kNever, std::memory_order_relaxed);
            level.produced.v.store(++produced, std::memory_order_release);
        }
        if (produced != was_produced) wake_helpers();

        while (run.merged() < produced) {
            const std::uint64_t seq = run.merged();
            Slot& s = level.slot(seq);
            const bool worked = s.done.load(std::memory_order_acquire) != 0;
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
            level.merged.v.store(run.merged(), std::memory_order_release);
            if (k == 0) {
                const std::uint64_t now = share_again_threshold(run.attempts());
                if (now != share_again_now_.load(std::memory_order_relaxed))
                    share_again_now_.store(now, std::memory_order_relaxed);
            }
        }
        if (run.ended() || run.all_taken(produced)) break;
        if (progress.stop_pending()) {
            run.end_alone();
            break;
        }
        // The driver's share of the work, a chunk at a time, from the deepest
        // level that has some down to its own; with nothing to work, it
        // waits for the subtree it takes next.
        if (!own) {
            int from = 0;
            std::uint64_t seq = 0;
            // Counted in before the claim, as a helper is (work_once).
            for (from = kLevels - 1; from >= k && !own; --from) {
                Level& l = *levels_[static_cast<std::size_t>(from)];
                l.working.v.fetch_add(1, std::memory_order_seq_cst);
                if (claim(from, seq)) {
                    own.emplace(l, seq, rows, target_, own_scratch);
                    own_k = from;
                } else if (l.working.v.fetch_sub(1, std::memory_order_seq_cst) == 1) {
                    l.working.v.notify_all();
                }
            }
        }
        if (own) {
            Slot& s = own->level.slot(own->seq);
            const SlotControl control(own->level, own->seq, s);
            bool finished = own->work.step(control, kOwnStretch);
            bool worked = finished;
            if (finished && s.result.end == SubtreeResult::End::Paused)
                own->work.keep_path(s.job.depth, *own->level.paused);
            if (!finished && !control.cancelled() &&
                worth_sharing_again(own_k, own->seq, own_scratch.avance)) {
                // The subtree its level waits for is long: shared out again,
                // one level down, driven from here.
                worked =
                    share_again<Detect>(own_k, own->seq, own_scratch, own->work.max_depth(), rows);
                finished = true;
            }
            if (finished || control.cancelled()) {
                if (finished && worked) done(own_k, own->seq);
                own.reset();
            }
        } else if (run.merged() < produced) {
            wait_for(k, run.merged());
        }
    }

    own.reset();
    end_level.now();
    return run.finish(*level.paused);
}

}  // namespace pdc
