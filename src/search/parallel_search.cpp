// SPDX-License-Identifier: MIT
#include "search/parallel_search.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "search/in_order_merge.h"
#include "search/progress.h"
#include "search/search_tour.h"

namespace pdc {

namespace {

// Subtrees handed out ahead of the one taken next, per thread.
constexpr std::size_t kWindowPerThread = 64;
// How long this thread sleeps at most, waiting for the subtree it takes
// next, before it looks again whether a stop has been asked.
constexpr std::chrono::milliseconds kWaitAtMost{2};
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
    bool cancelled() const {
        return seq_ >= pool_.cancel_from_.v.load(std::memory_order_relaxed);
    }
    std::uint64_t pause_at() const { return s_.pause_at.load(std::memory_order_relaxed); }

private:
    const SearchPool& pool_;
    const std::uint64_t seq_;
    const Slot& s_;
};

SearchPool::SearchPool(unsigned helpers, StartThread start)
    : scratch_(std::make_unique<Scratch[]>(std::size_t{helpers} + 1)),
      window_(kWindowPerThread * (std::size_t{helpers} + 1)),
      slots_(std::make_unique<Slot[]>(window_)),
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
    wait_.wait_for(lock, kWaitAtMost,
                   [&] { return s.done.load(std::memory_order_seq_cst) != 0; });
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
    using subtree::walk_on;
    // The step of the square the walk starts from: it never steps back past it.
    int top = w.depth;
    while (top > 1 && w.path[top - 1] >= 0) --top;
    // The subtrees start below the start's step and above the target.
    const int depth = Detect ? sharing.detect_split_depth : sharing.split_depth;
    const int split = std::max(std::min(depth, target - 1), top + 1);
    if (split >= target || w.avance >= max_attempts)
        return walk_on<Detect>(w, rows, progress, max_attempts);

    // Alone first, until the run proves long, has been as deep as the split
    // depth (so that no step above it can be a new highest one) and stands
    // above its highest step (so that no root handed out can be one either).
    const std::uint64_t alone = std::max<std::uint64_t>(sharing.alone_for, 1);
    for (bool first = true;; first = false) {
        const std::uint64_t stretch = first ? alone : std::min<std::uint64_t>(alone, 4096);
        const std::uint64_t until =
            max_attempts - w.avance > stretch ? w.avance + stretch : max_attempts;
        progress.set_limit(until);
        const plain::Stop stop = walk_on<Detect>(w, rows, progress, until);
        if (stop != plain::Stop::Limit || until == max_attempts || progress.stop_asked()) {
            progress.set_limit(max_attempts);
            return stop;
        }
        if (progress.max_index() >= split && w.depth < progress.max_index()) break;
    }
    progress.set_limit(max_attempts);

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

    SkeletonState& live = *live_;
    live.w = w;
    live.back = false;
    live.handed_out = 0;
    std::fill(std::begin(live.entry_stamp), std::end(live.entry_stamp), 0);
    std::fill(std::begin(live.move_stamp), std::end(live.move_stamp), 0);
    std::fill(std::begin(live.accept_stamp), std::end(live.accept_stamp), 0);
    Skeleton<Detect, Rows> skeleton(rows, live);
    InOrderMerge merge(progress, w.avance, w.recule);
    const bool limited = max_attempts != kNoAttemptLimit;

    std::uint64_t produced = 0;
    bool walked_out = false;  // the walk above went back past its start
    SubtreeJob last_gap;      // the counts after the last subtree, once walked out
    std::uint64_t paused_for = kNobody;  // the subtree told where to pause
    // This thread's own subtree, worked a chunk at a time between the rest.
    std::optional<subtree::Work<Detect, Rows>> own;
    std::uint64_t own_seq = 0;
    // How the run ends: a subtree reached the target, or paused at the
    // limit; the walk above went back past its start; or a single walk
    // takes over just after the last subtree taken (the limit falls above
    // the split depth or was passed unseen, or a stop is asked).
    enum class End { Running, Reached, Paused, Exhausted, Alone } end = End::Running;

    while (end == End::Running) {
        const std::uint64_t was_produced = produced;
        while (!walked_out && produced - merge.merged() < window_) {
            Slot& s = slot(produced);
            snapshots_.keep(live);
            if (!skeleton.next(split, s.job)) {
                walked_out = true;
                last_gap = s.job;
                break;
            }
            s.done.store(0, std::memory_order_relaxed);
            s.pause_at.store(subtree::kNever, std::memory_order_relaxed);
            produced_.v.store(++produced, std::memory_order_release);
        }
        if (produced != was_produced) wake_helpers();

        while (merge.merged() < produced) {
            const std::uint64_t seq = merge.merged();
            Slot& s = slot(seq);
            // A single walk makes attempt k only when k - 1 is below the limit.
            const std::uint64_t before_root = merge.avance() + s.job.gap_avance;
            if (limited && paused_for != seq) {
                if (before_root >= max_attempts) {
                    end = End::Alone;
                    break;
                }
                s.pause_at.store(max_attempts - before_root, std::memory_order_relaxed);
                paused_for = seq;
            }
            if (s.done.load(std::memory_order_acquire) == 0) break;
            const SubtreeResult& r = s.result;
            const std::uint64_t ends_at = before_root + r.avance;
            if (ends_at > max_attempts) {
                end = End::Alone;
                break;
            }
            merge.take(s.job, r);
            if (r.end == SubtreeResult::End::Reached) {
                end = End::Reached;
                break;
            }
            if (r.end == SubtreeResult::End::Paused) {
                end = End::Paused;
                break;
            }
            // At the limit, the walk stops at the top of the next iteration,
            // once the steps back after this subtree are made.
            if (ends_at == max_attempts || progress.stop_asked()) {
                end = End::Alone;
                break;
            }
        }
        if (end != End::Running) break;
        if (walked_out && merge.merged() == produced) {
            end = merge.avance() + last_gap.gap_avance > max_attempts ? End::Alone
                                                                       : End::Exhausted;
            break;
        }
        if (progress.stop_pending()) {
            end = End::Alone;
            break;
        }
        // This thread's share of the work, a chunk at a time; with nothing
        // to work, it waits for the subtree it takes next.
        if (!own && claim(own_seq)) own.emplace(slot(own_seq).job, rows, target, scratch_[helpers()].w,
                                                 slot(own_seq).result);
        if (own) {
            Slot& s = slot(own_seq);
            const SlotControl control(*this, own_seq, s);
            if (own->step(control)) {
                if (s.result.end == SubtreeResult::End::Paused)
                    own->keep_path(s.job.depth, *paused_);
                own.reset();
                done(own_seq, s);
            }
        } else if (merge.merged() < produced) {
            wait_for(merge.merged());
        }
    }

    own.reset();
    release.now();

    SkeletonState& k = *rebuilt_;
    switch (end) {
        case End::Alone: {
            // From just after the last subtree taken, alone with the attempts
            // that are left.
            snapshots_.state_after<Detect>(merge.merged(), split, rows, k);
            merge.apply(k);
            const bool on = Skeleton<Detect, Rows>(rows, k).settle_back();
            w = k.w;
            return on ? walk_on<Detect>(w, rows, progress, max_attempts) : plain::Stop::Exhausted;
        }
        case End::Reached:
        case End::Paused: {
            // The walk above as it stood after the last subtree was handed
            // out, with the subtree's end on top.
            const Slot& s = slot(merge.merged() - 1);
            const SubtreeResult& r = s.result;
            snapshots_.state_after<Detect>(merge.merged(), split, rows, k);
            merge.apply(k);
            k.w.free = r.end_free;
            k.w.square_free = r.end_square_free;
            k.w.h = r.end_h;
            k.w.depth = r.end_depth;
            k.w.avail = r.end_avail;
            k.w.lonely = r.end_lonely;
            w = k.w;
            if (end == End::Reached) return plain::Stop::Target;
            for (int d = s.job.depth; d <= r.end_depth; ++d) {
                w.path[d] = paused_->path[d];
                if (d < r.end_depth) w.rest[d] = paused_->rest[d];
                if (Detect) w.lonely_at[d] = paused_->lonely_at[d];
            }
            return walk_on<Detect>(w, rows, progress, max_attempts);
        }
        case End::Exhausted:
        case End::Running:
            break;
    }
    merge.take_gap(last_gap.gap_avance, last_gap.gap_recule);
    merge.apply(live);
    w = live.w;
    return plain::Stop::Exhausted;
}

}  // namespace pdc
