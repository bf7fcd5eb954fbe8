// SPDX-License-Identifier: MIT
#include "search/parallel_search.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "board/module1.h"
#include "search/detect_walk.h"
#include "search/progress.h"
#include "search/search_tour.h"

namespace pdc {

namespace {

// A helper looks at the run's end after this many attempts of a subtree.
constexpr std::uint64_t kChunk = std::uint64_t{1} << 16;
// Subtrees handed out ahead of the one being taken, per thread.
constexpr std::size_t kWindowPerThread = 64;

using plain::bit;

}  // namespace

// One subtree: what it starts from, the walk's counts just before it (the
// gap: the attempts and steps back made above the split depth since the
// previous subtree, the move into this one included), and what working it
// gave. Slots start on cache lines of their own: each is written by the
// thread that works it while this thread fills the next ones.
struct alignas(64) SearchPool::Slot {
    int root = 0;
    std::uint64_t free = 0;
    std::uint64_t square_free = 0;
    std::uint64_t gap_avance = 0;
    std::uint64_t gap_recule = 0;

    std::atomic<int> done{0};
    bool reached = false;
    std::uint64_t avance = 0;
    std::uint64_t recule = 0;
    std::uint64_t end_free = 0;
    std::uint64_t end_square_free = 0;
    int end_h = 0;
    int end_depth = 0;
    std::uint64_t entered = 0;   // squares stepped onto (origine, index written)
    std::uint64_t moved = 0;     // squares moved from (destination written)
    std::uint64_t accepted = 0;  // squares a move was accepted from (dead-end test)
    int max_depth = 0;
    std::int8_t origine[64]{};
    std::int8_t index[64]{};
    std::int8_t destination[64]{};
    std::int8_t accepted_to[64]{};
    // Attempt, counted within the subtree, at which step d was first reached,
    // for d from the split depth + 1 to max_depth.
    std::uint64_t first_reach[65]{};
};

namespace {

template <bool Detect, class Rows, class Report>
plain::Stop walk_on(plain::Walk& w, const Rows& rows, Report& report, std::uint64_t max_attempts) {
    if constexpr (Detect) {
        return detect::walk(w, rows, report, max_attempts);
    } else {
        return plain::walk(w, rows, report, max_attempts);
    }
}

}  // namespace

// The walk above the split depth, step by step as the walk of the run makes
// it. Every write it makes is stamped with the number of subtrees handed out
// before it, so that a write and the writes of the subtrees can be put back
// in the order a single walk makes them.
template <bool Detect, class Rows>
struct SearchPool::Skeleton {
    const Rows* rows;
    plain::Walk w;
    bool back;  // a step back (blocage) onto the head comes next
    std::uint64_t handed_out = 0;
    std::uint64_t entry_stamp[64]{};
    std::uint64_t move_stamp[64]{};
    std::uint64_t accept_stamp[64]{};

    Skeleton(const Rows& r, const plain::Walk& from, bool due_back)
        : rows(&r), w(from), back(due_back) {}

    // Walks on to the next subtree and describes it in s; false when the walk
    // went back past its start (the gap then holds the last counts).
    bool next(int split, Slot& s) {
        s.gap_avance = 0;
        s.gap_recule = 0;
        if (back && !step_back(s.gap_recule)) return false;
        for (;;) {
            ++s.gap_avance;
            const std::uint64_t cand = w.avail & w.free;
            std::uint64_t taken = 0;
            if constexpr (Detect) {
                taken = detect::passing(w.avail, w.free, w.lonely_at[w.depth]);
            } else {
                taken = cand & (std::uint64_t{0} - cand);
            }
            if (taken == 0) {
                if (Detect && cand != 0) {
                    w.destination[w.h] = plain::highest(cand);
                    move_stamp[w.h] = handed_out;
                }
                if (!step::walk_back<true>(w, w, *rows, s.gap_recule)) return false;
                continue;
            }
            const step::Move m = step::take(w, w, taken);
            move_stamp[w.h] = handed_out;
            if constexpr (Detect) {
                w.accepted[w.h] = m.n;
                accept_stamp[w.h] = handed_out;
            }
            entry_stamp[m.n] = handed_out;
            if (w.depth + 1 == split) {
                s.root = m.n;
                s.free = w.free & ~taken;
                s.square_free = w.square_free & ~rows->square_bit(m.n);
                ++handed_out;
                // Taken to fail: the root stays free and the head steps back.
                back = true;
                return true;
            }
            step::enter<true>(w, w, *rows, m.n, taken, rows->moves(m.n));
            if constexpr (Detect)
                w.lonely_at[w.depth] = detect::lonely_of(*rows, m.n, w.free, w.square_free);
        }
    }

    // Makes the step back that is due, if one is, so that w is what a single
    // walk holds at the top of its next iteration; false when that goes back
    // past the start.
    bool settle_back() {
        if (back && !step_back(w.recule)) return false;
        if constexpr (Detect) w.lonely = w.lonely_at[w.depth];
        return true;
    }

private:
    // The step back onto the head that is due, counted in recule, and the
    // walk back on from there if the head has no slot left.
    bool step_back(std::uint64_t& recule) {
        back = false;
        return step::back_onto(w, w, recule) || step::walk_back<true>(w, w, *rows, recule);
    }
};

namespace {

// What a subtree reports while it is worked: the first attempt at each new
// step; and where it stops to look whether the run still needs it.
class SubtreeReport {
public:
    SubtreeReport(int target, int split, std::uint64_t* first_reach)
        : target_(target), max_depth_(split), first_reach_(first_reach) {}
    int watch() const { return std::min(target_, max_depth_ + 1); }
    std::uint64_t quiet_below() const { return limit_; }
    bool moved_to(int depth, std::uint64_t avance) {
        if (depth > max_depth_) {
            first_reach_[depth] = avance;
            max_depth_ = depth;
        }
        return depth >= target_;
    }
    bool stepped(std::uint64_t) { return true; }
    void set_limit(std::uint64_t limit) { limit_ = limit; }
    int max_depth() const { return max_depth_; }

private:
    const int target_;
    int max_depth_;
    std::uint64_t* const first_reach_;
    std::uint64_t limit_ = 0;
};

}  // namespace

std::thread SearchPool::start_thread(std::function<void()> body, unsigned) {
    return std::thread(std::move(body));
}

SearchPool::SearchPool(unsigned helpers, StartThread start)
    : scratch_(std::make_unique<Scratch[]>(std::size_t{helpers} + 1)),
      window_(kWindowPerThread * (std::size_t{helpers} + 1)),
      slots_(std::make_unique<Slot[]>(window_)) {
    threads_.reserve(helpers);
    for (unsigned id = 0; id < helpers; ++id) {
        try {
            threads_.push_back(start([this, id] { helper_loop(id); }, id));
        } catch (const std::system_error&) {
            // The system gives no more threads: the pool runs with those it
            // has (the results do not depend on how many).
            break;
        } catch (...) {
            // No pool: the threads started must not outlive the members
            // they use.
            stop_helpers();
            throw;
        }
    }
}

SearchPool::~SearchPool() {
    stop_helpers();
}

void SearchPool::stop_helpers() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void SearchPool::wake_helpers() {
    news_.v.fetch_add(1, std::memory_order_release);
    news_.v.notify_all();
}

SearchPool::Slot& SearchPool::slot(std::uint64_t seq) {
    return slots_[seq % window_];
}

void SearchPool::helper_loop(unsigned id) {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
            if (quit_) return;
            seen = generation_;
        }
        plain::Walk& scratch = scratch_[id].w;
        for (;;) {
            // Read before looking for work: news that comes after the look
            // changes it, and the wait returns at once.
            const std::uint32_t news = news_.v.load(std::memory_order_acquire);
            if (!active_.load(std::memory_order_acquire)) break;
            if (!work_once(scratch)) news_.v.wait(news, std::memory_order_acquire);
        }
        idle_.v.fetch_add(1, std::memory_order_acq_rel);
        idle_.v.notify_all();
    }
}

bool SearchPool::work_once(plain::Walk& scratch) {
    std::uint64_t seq = next_claim_.v.load(std::memory_order_relaxed);
    do {
        if (seq >= produced_.v.load(std::memory_order_acquire) ||
            seq >= cancel_from_.v.load(std::memory_order_relaxed))
            return false;
    } while (!next_claim_.v.compare_exchange_weak(seq, seq + 1, std::memory_order_acq_rel));
    Slot& s = slot(seq);
    work(seq, s, scratch);
    // This thread may be asleep on it, waiting to take it next. The store is
    // sequentially consistent, not only a release: notify_one looks whether
    // anyone waits before it wakes, and that look must not be made before the
    // store is seen, or a waiter that has just looked at done sleeps for ever
    // (the standard library of GCC 12 puts no fence between the two).
    s.done.store(1, std::memory_order_seq_cst);
    s.done.notify_one();
    return true;
}

void SearchPool::work(std::uint64_t seq, Slot& s, plain::Walk& w) {
    if (detect_) {
        if (numbered_ != nullptr) {
            work_as<true>(s, w, seq, *numbered_);
        } else {
            work_as<true>(s, w, seq, plain::KnightRows{});
        }
    } else if (numbered_ != nullptr) {
        work_as<false>(s, w, seq, *numbered_);
    } else {
        work_as<false>(s, w, seq, plain::KnightRows{});
    }
}

template <bool Detect, class Rows>
void SearchPool::work_as(Slot& s, plain::Walk& w, std::uint64_t seq, const Rows& rows) {
    for (int n = 0; n < 64; ++n) {
        w.origine[n] = -1;  // not stepped onto in this subtree
        w.destination[n] = -1;
        w.accepted[n] = -1;
    }
    w.index[s.root] = split_;
    w.free = s.free;
    w.square_free = s.square_free;
    w.h = s.root;
    w.depth = split_;
    w.path[split_ - 1] = -1;  // the walk stops when it steps back past the root
    w.path[split_] = s.root;
    w.avail = rows.moves(s.root);
    if constexpr (Detect) {
        w.lonely = detect::lonely_of(rows, s.root, w.free, w.square_free);
        w.lonely_at[split_] = w.lonely;
    }
    w.avance = 0;
    w.recule = 0;

    SubtreeReport report(target_, split_, s.first_reach);
    plain::Stop stop = plain::Stop::Limit;
    for (std::uint64_t until = kChunk;; until += kChunk) {
        report.set_limit(until);
        stop = walk_on<Detect>(w, rows, report, until);
        if (stop != plain::Stop::Limit) break;
        // Past the subtree that ended the run: nobody needs the rest.
        if (seq >= cancel_from_.v.load(std::memory_order_relaxed)) return;
    }
    s.reached = stop == plain::Stop::Target;
    s.avance = w.avance;
    s.recule = w.recule;
    s.end_free = w.free;
    s.end_square_free = w.square_free;
    s.end_h = w.h;
    s.end_depth = w.depth;
    s.max_depth = report.max_depth();
    s.entered = 0;
    s.moved = 0;
    s.accepted = 0;
    for (int n = 0; n < 64; ++n) {
        if (w.origine[n] >= 0) {
            s.entered |= bit(n);
            s.origine[n] = static_cast<std::int8_t>(w.origine[n]);
            s.index[n] = static_cast<std::int8_t>(w.index[n]);
        }
        if (w.destination[n] >= 0) {
            s.moved |= bit(n);
            s.destination[n] = static_cast<std::int8_t>(w.destination[n]);
        }
        if (Detect && w.accepted[n] >= 0) {
            s.accepted |= bit(n);
            s.accepted_to[n] = static_cast<std::int8_t>(w.accepted[n]);
        }
    }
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
    // The subtrees start below the start's step and above the target.
    const int depth = Detect ? sharing.detect_split_depth : sharing.split_depth;
    const int split = std::max(std::min(depth, target - 1), w.depth + 1);
    if (split >= target || w.avance >= max_attempts)
        return walk_on<Detect>(w, rows, progress, max_attempts);

    // Alone first, until the run proves long and has been as deep as the
    // split depth (so that no step above it can be a new highest one).
    const std::uint64_t alone = std::max<std::uint64_t>(sharing.alone_for, 1);
    for (;;) {
        const std::uint64_t until =
            max_attempts - w.avance > alone ? w.avance + alone : max_attempts;
        progress.set_limit(until);
        const plain::Stop stop = walk_on<Detect>(w, rows, progress, until);
        if (stop != plain::Stop::Limit || until == max_attempts || progress.stop_asked()) {
            progress.set_limit(max_attempts);
            return stop;
        }
        if (progress.max_index() >= split) break;
    }
    progress.set_limit(max_attempts);

    bool back = false;
    if (w.depth >= split) {
        // The subtree the head is in is finished here first; the start is
        // above the split depth, so its step split - 1 is on the path.
        const int parent = w.path[split - 1];
        w.path[split - 1] = -1;
        const plain::Stop stop = walk_on<Detect>(w, rows, progress, max_attempts);
        w.path[split - 1] = parent;
        if (stop != plain::Stop::Exhausted) return stop;
        w.h = parent;
        back = true;
    }

    target_ = target;
    split_ = split;
    detect_ = Detect;
    numbered_ = nullptr;
    if constexpr (Rows::kNumbered) numbered_ = &rows;
    produced_.v.store(0, std::memory_order_relaxed);
    next_claim_.v.store(0, std::memory_order_relaxed);
    cancel_from_.v.store(UINT64_MAX, std::memory_order_relaxed);
    {
        std::lock_guard lock(mutex_);
        idle_.v.store(0, std::memory_order_relaxed);
        active_.store(true, std::memory_order_release);
        ++generation_;
    }
    wake_.notify_all();
    // However this run ends (a form call may throw), the helpers are out of
    // it before it returns.
    struct Release {
        SearchPool* pool;
        void now() {
            if (pool == nullptr) return;
            pool->cancel_from_.v.store(0, std::memory_order_relaxed);
            pool->active_.store(false, std::memory_order_release);
            pool->wake_helpers();
            const unsigned helpers = pool->helpers();
            for (unsigned idle = pool->idle_.v.load(std::memory_order_acquire); idle != helpers;
                 idle = pool->idle_.v.load(std::memory_order_acquire))
                pool->idle_.v.wait(idle, std::memory_order_acquire);
            pool = nullptr;
        }
        ~Release() { now(); }
    } release{this};

    using Walker = Skeleton<Detect, Rows>;
    Walker live(rows, w, back);
    // The latest write of each field made by the subtrees, and which subtree
    // made it (-1: none).
    int sub_origine[64], sub_index[64], sub_destination[64], sub_accepted[64];
    std::int64_t sub_entry[64], sub_move[64], sub_accept[64];
    std::fill(std::begin(sub_entry), std::end(sub_entry), -1);
    std::fill(std::begin(sub_move), std::end(sub_move), -1);
    std::fill(std::begin(sub_accept), std::end(sub_accept), -1);

    std::uint64_t avance = w.avance, recule = w.recule;
    std::uint64_t produced = 0, merged = 0;
    bool walked_out = false;  // the walk above went back past its start
    std::uint64_t last_gap_avance = 0, last_gap_recule = 0;
    // How the run ends: a subtree reached the target, the walk above went
    // back past its start, or the attempt limit falls before the end of
    // subtree `merged` (or the sink asked for a stop) and a single walk
    // takes over just before it.
    enum class End { Running, Reached, Exhausted, Alone } end = End::Running;

    const auto take = [&](const Slot& s) {
        avance += s.gap_avance;
        recule += s.gap_recule;
        progress.advance_to(avance);
        for (int d = split + 1; d <= s.max_depth; ++d) progress.reach(d, avance + s.first_reach[d]);
        avance += s.avance;
        recule += s.recule;
        progress.advance_to(avance);
        const auto stamp = static_cast<std::int64_t>(merged);
        for (std::uint64_t e = s.entered; e != 0; e &= e - 1) {
            const int n = plain::lowest(e);
            sub_origine[n] = s.origine[n];
            sub_index[n] = s.index[n];
            sub_entry[n] = stamp;
        }
        for (std::uint64_t e = s.moved; e != 0; e &= e - 1) {
            const int n = plain::lowest(e);
            sub_destination[n] = s.destination[n];
            sub_move[n] = stamp;
        }
        for (std::uint64_t e = s.accepted; e != 0; e &= e - 1) {
            const int n = plain::lowest(e);
            sub_accepted[n] = s.accepted_to[n];
            sub_accept[n] = stamp;
        }
    };

    while (end == End::Running) {
        const std::uint64_t was_produced = produced;
        while (!walked_out && produced - merged < window_) {
            Slot& s = slot(produced);
            if (!live.next(split, s)) {
                walked_out = true;
                last_gap_avance = s.gap_avance;
                last_gap_recule = s.gap_recule;
                break;
            }
            s.done.store(0, std::memory_order_relaxed);
            produced_.v.store(++produced, std::memory_order_release);
        }
        if (produced != was_produced) wake_helpers();
        bool took = false;
        while (merged < produced && slot(merged).done.load(std::memory_order_acquire) != 0) {
            const Slot& s = slot(merged);
            // The attempt count at the end of the subtree; a single walk
            // makes attempt k only when k - 1 is below the limit.
            const std::uint64_t ends_at = avance + s.gap_avance + s.avance;
            if (ends_at > max_attempts) {
                end = End::Alone;
                break;
            }
            take(s);
            took = true;
            if (s.reached) {
                end = End::Reached;
                break;
            }
            ++merged;
            if (ends_at == max_attempts || progress.stop_asked()) {
                // The limit stops the walk at the top of the next iteration,
                // once the steps back after this subtree are made.
                end = End::Alone;
                break;
            }
        }
        if (end != End::Running) break;
        if (walked_out && merged == produced) {
            end = avance + last_gap_avance > max_attempts ? End::Alone : End::Exhausted;
            break;
        }
        // With nothing left to claim, the subtree to take next is being
        // worked by a helper: sleep until it is done.
        if (!work_once(scratch_[helpers()].w) && !took && merged < produced)
            slot(merged).done.wait(0, std::memory_order_acquire);
    }

    release.now();

    // The walk above the split depth as it stood when `handed` subtrees had
    // been handed out, with the subtrees' writes that are later than its own
    // (a stamp is never negative, so "none" never wins).
    const auto rebuild = [&](std::uint64_t handed) {
        Walker k(rows, w, back);
        Slot unused;
        for (std::uint64_t j = 0; j < handed; ++j) k.next(split, unused);
        return k;
    };
    const auto take_writes = [&](Walker& k) {
        for (int n = 0; n < 64; ++n) {
            if (sub_entry[n] >= static_cast<std::int64_t>(k.entry_stamp[n])) {
                k.w.origine[n] = sub_origine[n];
                k.w.index[n] = sub_index[n];
            }
            if (sub_move[n] >= static_cast<std::int64_t>(k.move_stamp[n]))
                k.w.destination[n] = sub_destination[n];
            if (sub_accept[n] >= static_cast<std::int64_t>(k.accept_stamp[n]))
                k.w.accepted[n] = sub_accepted[n];
        }
        k.w.avance = avance;
        k.w.recule = recule;
    };

    if (end == End::Alone) {
        // From just before the gap of subtree `merged`, alone with the
        // attempts that are left.
        Walker k = rebuild(merged);
        take_writes(k);
        const bool on = k.settle_back();
        w = k.w;
        return on ? walk_on<Detect>(w, rows, progress, max_attempts) : plain::Stop::Exhausted;
    }
    if (end == End::Reached) {
        Walker k = rebuild(merged + 1);
        take_writes(k);
        const Slot& s = slot(merged);
        k.w.free = s.end_free;
        k.w.square_free = s.end_square_free;
        k.w.h = s.end_h;
        k.w.depth = s.end_depth;
        w = k.w;
        return plain::Stop::Target;
    }
    avance += last_gap_avance;
    recule += last_gap_recule;
    progress.advance_to(avance);
    take_writes(live);
    w = live.w;
    return plain::Stop::Exhausted;
}

}  // namespace pdc
