#include "search/parallel_search.h"

#include <algorithm>

#include "board/module1.h"
#include "search/progress.h"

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
// gave.
struct SearchPool::Slot {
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
    void stepped(std::uint64_t) {}
    void set_limit(std::uint64_t limit) { limit_ = limit; }
    int max_depth() const { return max_depth_; }

private:
    const int target_;
    int max_depth_;
    std::uint64_t* const first_reach_;
    std::uint64_t limit_ = 0;
};

}  // namespace

SearchPool::SearchPool(unsigned helpers)
    : scratch_(helpers + 1),
      window_(kWindowPerThread * (helpers + 1)),
      slots_(std::make_unique<Slot[]>(window_)) {
    threads_.reserve(helpers);
    for (unsigned id = 0; id < helpers; ++id)
        threads_.emplace_back([this, id] { helper_loop(id); });
}

SearchPool::~SearchPool() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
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
        while (active_.load(std::memory_order_acquire))
            if (!work_once(scratch_[id])) std::this_thread::yield();
        idle_.fetch_add(1, std::memory_order_acq_rel);
    }
}

bool SearchPool::work_once(plain::Walk& scratch) {
    std::uint64_t seq = next_claim_.load(std::memory_order_relaxed);
    do {
        if (seq >= produced_.load(std::memory_order_acquire) ||
            seq >= cancel_from_.load(std::memory_order_relaxed))
            return false;
    } while (!next_claim_.compare_exchange_weak(seq, seq + 1, std::memory_order_acq_rel));
    Slot& s = slot(seq);
    work(seq, s, scratch);
    s.done.store(1, std::memory_order_release);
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
        if (seq >= cancel_from_.load(std::memory_order_relaxed)) return;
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

plain::Stop SearchPool::run(Module1& m, plain::Walk& w, Progress& progress, int target,
                            const SearchSharing& sharing) {
    const int split = std::min(sharing.split_depth, target - 1);
    if (split < 2) return plain::walk(w, progress, UINT64_MAX);

    // Alone first, until the run proves long and has been as deep as the
    // split depth (so that no step above it can be a new highest one).
    const std::uint64_t alone = std::max<std::uint64_t>(sharing.alone_for, 1);
    for (;;) {
        const std::uint64_t until = w.avance + std::min(alone, UINT64_MAX - w.avance);
        progress.set_limit(until);
        const plain::Stop stop = plain::walk(w, progress, until);
        if (stop != plain::Stop::Limit || until == UINT64_MAX) {
            progress.set_limit(UINT64_MAX);
            return stop;
        }
        if (m.max_index >= split) break;
    }
    progress.set_limit(UINT64_MAX);

    bool back = false;
    if (w.depth >= split) {
        // The subtree the head is in is finished here first.
        const int parent = w.path[split - 1];
        w.path[split - 1] = -1;
        const plain::Stop stop = plain::walk(w, progress, UINT64_MAX);
        w.path[split - 1] = parent;
        if (stop == plain::Stop::Target) return stop;
        w.h = parent;
        back = true;
    }

    target_ = target;
    split_ = split;
    produced_.store(0, std::memory_order_relaxed);
    next_claim_.store(0, std::memory_order_relaxed);
    cancel_from_.store(UINT64_MAX, std::memory_order_relaxed);
    {
        std::lock_guard lock(mutex_);
        idle_.store(0, std::memory_order_relaxed);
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
            pool->cancel_from_.store(0, std::memory_order_relaxed);
            pool->active_.store(false, std::memory_order_release);
            while (pool->idle_.load(std::memory_order_acquire) != pool->threads_.size())
                std::this_thread::yield();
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
        while (!walked_out && produced - merged < window_) {
            Slot& s = slot(produced);
            if (!live.next(split, s)) {
                walked_out = true;
                last_gap_avance = s.gap_avance;
                last_gap_recule = s.gap_recule;
                break;
            }
            s.done.store(0, std::memory_order_relaxed);
            produced_.store(++produced, std::memory_order_release);
        }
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
        }
        if (reached || (walked_out && merged == produced)) break;
        if (!work_once(scratch_.back()) && !took) std::this_thread::yield();
    }

    release.now();

    // The walk above the split depth as it stood when the subtree that
    // reached the target was handed out.
    if (reached) {
        live = from_start();
        Slot unused;
        for (std::uint64_t k = 0; k <= merged; ++k) live.next(split, unused);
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
    return reached ? plain::Stop::Target : plain::Stop::Exhausted;
}

Module1::Module1(FormOps& ui) : ui_(ui) {}

Module1::~Module1() = default;

void Module1::set_search_threads(unsigned threads) {
    pool_.reset();
    if (threads > 1) pool_ = std::make_unique<SearchPool>(threads - 1);
}

unsigned Module1::search_threads() const {
    return pool_ ? pool_->helpers() + 1 : 1;
}

}  // namespace pdc
