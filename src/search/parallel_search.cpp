// SPDX-License-Identifier: MIT
#include "search/parallel_search.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "search/progress.h"
#include "search/search_tour.h"

namespace pdc {

namespace {

// A helper looks at the run's end after this many attempts of a subtree.
constexpr std::uint64_t kChunk = std::uint64_t{1} << 16;
// Subtrees handed out ahead of the one being taken, per thread.
constexpr std::size_t kWindowPerThread = 64;

constexpr std::uint64_t bit(int n) {
    return std::uint64_t{1} << n;
}

}  // namespace

// One subtree: what it starts from, the walk's counts just before it (the
// gap: the attempts and steps back made above the split depth since the
// previous subtree, the move into this one included), and what working it
// gave. Slots start on cache lines of their own: each is written by the
// thread that works it while this thread fills the next ones.
struct alignas(64) SearchPool::Slot {
    int root = 0;
    std::uint64_t free = 0;
    std::uint64_t gap_avance = 0;
    std::uint64_t gap_recule = 0;

    std::atomic<int> done{0};
    bool reached = false;
    std::uint64_t avance = 0;
    std::uint64_t recule = 0;
    std::uint64_t end_free = 0;
    std::uint64_t entered = 0;  // squares stepped onto (origine, index written)
    std::uint64_t moved = 0;    // squares moved from (destination written)
    int max_depth = 0;
    std::int8_t origine[64]{};
    std::int8_t index[64]{};
    std::int8_t destination[64]{};
    // Attempt, counted within the subtree, at which step d was first reached,
    // for d from the split depth + 1 to max_depth.
    std::uint64_t first_reach[65]{};
};

// The walk above the split depth. Every write it makes is stamped with the
// number of subtrees handed out before it, so that a write and the writes of
// the subtrees can be put back in the order a single walk makes them.
struct SearchPool::Skeleton {
    plain::Walk w;
    bool back = false;  // a step back (blocage) onto the head comes next
    std::uint64_t handed_out = 0;
    std::uint64_t entry_stamp[64]{};
    std::uint64_t move_stamp[64]{};

    // Walks on to the next subtree and describes it in s; false when the walk
    // went back past its start (the gap then holds the last counts).
    bool next(int split, Slot& s) {
        s.gap_avance = 0;
        s.gap_recule = 0;
        for (;;) {
            if (back) {
                ++s.gap_recule;
                w.avail = w.rest[w.depth];
                if (w.avail == 0) {
                    if (!give_up_head()) return false;
                    continue;
                }
                back = false;
            }
            ++s.gap_avance;
            const std::uint64_t cand = w.avail & w.free;
            if (cand == 0) {
                if (!give_up_head()) return false;
                back = true;
                continue;
            }
            const std::uint64_t taken = cand & (std::uint64_t{0} - cand);
            const int n = plain::lowest(taken);
            w.destination[w.h] = n;
            move_stamp[w.h] = handed_out;
            w.rest[w.depth] = w.avail & ~((taken << 1) - 1);
            w.origine[n] = w.h;
            w.index[n] = w.depth + 1;
            entry_stamp[n] = handed_out;
            if (w.depth + 1 == split) {
                s.root = n;
                s.free = w.free & ~taken;
                ++handed_out;
                // Taken to fail: the root stays free and the head steps back.
                back = true;
                return true;
            }
            w.free &= ~taken;
            w.h = n;
            ++w.depth;
            w.path[w.depth] = n;
            w.avail = plain::kKnight.moves[n];
        }
    }

private:
    bool give_up_head() {
        w.free |= bit(w.h);
        --w.depth;
        w.h = w.path[w.depth];
        return static_cast<unsigned>(w.h) < 64u;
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
    s.done.store(1, std::memory_order_release);
    // This thread may be asleep on it, waiting to take it next.
    s.done.notify_one();
    return true;
}

void SearchPool::work(std::uint64_t seq, Slot& s, plain::Walk& w) {
    for (int n = 0; n < 64; ++n) {
        w.origine[n] = -1;  // not stepped onto in this subtree
        w.destination[n] = -1;
    }
    w.index[s.root] = split_;
    w.free = s.free;
    w.h = s.root;
    w.depth = split_;
    w.path[split_ - 1] = -1;  // the walk stops when it steps back past the root
    w.path[split_] = s.root;
    w.avail = plain::kKnight.moves[s.root];
    w.avance = 0;
    w.recule = 0;

    SubtreeReport report(target_, split_, s.first_reach);
    plain::Stop stop = plain::Stop::Limit;
    for (std::uint64_t until = kChunk;; until += kChunk) {
        report.set_limit(until);
        stop = plain::walk(w, report, until);
        if (stop != plain::Stop::Limit) break;
        // Past the subtree that ended the run: nobody needs the rest.
        if (seq >= cancel_from_.v.load(std::memory_order_relaxed)) return;
    }
    s.reached = stop == plain::Stop::Target;
    s.avance = w.avance;
    s.recule = w.recule;
    s.end_free = w.free;
    s.max_depth = report.max_depth();
    s.entered = 0;
    s.moved = 0;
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
    }
}

plain::Stop SearchPool::run(plain::Walk& w, Progress& progress, int target,
                            const SearchSharing& sharing) {
    // The walk starts here from its first square, whose step may be any: the
    // subtrees start at least one step below it, so that the walk above them
    // always holds a square (and path[split - 1] is one of its own).
    const int split = std::max(std::min(sharing.split_depth, target - 1), w.depth + 1);
    if (split < 2 || split > target - 1) return plain::walk(w, progress, UINT64_MAX);

    // Alone first, until the run proves long and has been as deep as the
    // split depth (so that no step above it can be a new highest one).
    const std::uint64_t alone = std::max<std::uint64_t>(sharing.alone_for, 1);
    for (;;) {
        const std::uint64_t until = w.avance + std::min(alone, UINT64_MAX - w.avance);
        progress.set_limit(until);
        const plain::Stop stop = plain::walk(w, progress, until);
        if (stop != plain::Stop::Limit || until == UINT64_MAX || progress.stop_asked()) {
            progress.set_limit(UINT64_MAX);
            return stop;
        }
        if (progress.max_index() >= split) break;
    }
    progress.set_limit(UINT64_MAX);

    bool back = false;
    if (w.depth >= split) {
        // The subtree the head is in is finished here first.
        const int parent = w.path[split - 1];
        w.path[split - 1] = -1;
        const plain::Stop stop = plain::walk(w, progress, UINT64_MAX);
        w.path[split - 1] = parent;
        if (stop != plain::Stop::Exhausted) return stop;
        w.h = parent;
        back = true;
    }

    target_ = target;
    split_ = split;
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

    // The walk above the split depth, from where this thread leaves it.
    const auto from_start = [&w, back] {
        Skeleton s;
        s.w = w;
        s.back = back;
        return s;
    };
    Skeleton live = from_start();
    // The latest write of each field made by the subtrees, and which subtree
    // made it (-1: none).
    int sub_origine[64], sub_index[64], sub_destination[64];
    std::int64_t sub_entry[64], sub_move[64];
    std::fill(std::begin(sub_entry), std::end(sub_entry), -1);
    std::fill(std::begin(sub_move), std::end(sub_move), -1);

    std::uint64_t avance = w.avance, recule = w.recule;
    std::uint64_t produced = 0, merged = 0;
    bool walked_out = false;  // the walk above went back past its start
    std::uint64_t last_gap_avance = 0, last_gap_recule = 0;
    bool reached = false;
    for (;;) {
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
            avance += s.gap_avance;
            recule += s.gap_recule;
            progress.advance_to(avance);
            for (int d = split + 1; d <= s.max_depth; ++d)
                progress.reach(d, avance + s.first_reach[d]);
            avance += s.avance;
            recule += s.recule;
            progress.advance_to(avance);
            for (std::uint64_t e = s.entered; e != 0; e &= e - 1) {
                const int n = plain::lowest(e);
                sub_origine[n] = s.origine[n];
                sub_index[n] = s.index[n];
                sub_entry[n] = static_cast<std::int64_t>(merged);
            }
            for (std::uint64_t e = s.moved; e != 0; e &= e - 1) {
                const int n = plain::lowest(e);
                sub_destination[n] = s.destination[n];
                sub_move[n] = static_cast<std::int64_t>(merged);
            }
            took = true;
            if (s.reached) {
                reached = true;
                break;
            }
            ++merged;
            if (progress.stop_asked()) break;
        }
        if (reached || progress.stop_asked() || (walked_out && merged == produced)) break;
        // With nothing left to claim, the subtree to take next is being
        // worked by a helper: sleep until it is done.
        if (!work_once(scratch_[helpers()].w) && !took && merged < produced)
            slot(merged).done.wait(0, std::memory_order_acquire);
    }

    release.now();

    // The walk above the split depth as it stood when the subtree that
    // reached the target (or the last one taken before a stop) was handed out.
    const bool stopped = !reached && progress.stop_asked();
    if (reached || stopped) {
        live = from_start();
        Slot unused;
        for (std::uint64_t k = 0; k < merged + (reached ? 1 : 0); ++k) live.next(split, unused);
    } else {
        avance += last_gap_avance;
        recule += last_gap_recule;
        progress.advance_to(avance);
    }
    // A subtree's write is the latest unless the walk above wrote later (a
    // stamp is never negative, so "none" never wins).
    w = live.w;
    for (int n = 0; n < 64; ++n) {
        if (sub_entry[n] >= static_cast<std::int64_t>(live.entry_stamp[n])) {
            w.origine[n] = sub_origine[n];
            w.index[n] = sub_index[n];
        }
        if (sub_move[n] >= static_cast<std::int64_t>(live.move_stamp[n]))
            w.destination[n] = sub_destination[n];
    }
    if (reached) w.free = slot(merged).end_free;
    w.avance = avance;
    w.recule = recule;
    if (stopped) return plain::Stop::Limit;
    return reached ? plain::Stop::Target : plain::Stop::Exhausted;
}

}  // namespace pdc
