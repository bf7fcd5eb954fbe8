// SPDX-License-Identifier: MIT
#pragma once
// A subtree of a shared search: what it starts from (SubtreeJob), what
// working it gives (SubtreeResult), and the work itself (work_subtree).
//
// Below the split depth, the subtree of each square the knight enters is a
// piece of work of its own: given the square, its step and the free squares,
// its counts, the fields it writes and whether it reaches the target depend
// on nothing else (the dead-end test's lonely squares follow from the two).
// Whoever works it (a helper thread, the thread that merges, or another
// machine) needs only the job, and gives back the result; the results are
// taken back in the order a single walk makes them (in_order_merge.h).

#include <algorithm>
#include <cstdint>

#include "search/detect_walk.h"
#include "search/plain_walk.h"

namespace pdc {

// One subtree handed out: its root, entered at step depth, the free squares
// with the root taken, and the walk's counts since the subtree handed out
// before it (the gap: the attempts and steps back made above, the move into
// this root included).
struct SubtreeJob {
    int root = 0;
    int depth = 0;
    std::uint64_t free = 0;
    std::uint64_t square_free = 0;
    std::uint64_t gap_avance = 0;
    std::uint64_t gap_recule = 0;
};

// What working a subtree gave.
struct SubtreeResult {
    enum class End : std::uint8_t {
        Failed,   // the walk went back past the root, which is free again
        Reached,  // the target was reached
        Paused,   // stopped at the attempt count it was told to pause at
    };
    End end = End::Failed;
    std::uint64_t avance = 0;
    std::uint64_t recule = 0;
    // The walk where it ended (Reached and Paused).
    std::uint64_t end_free = 0;
    std::uint64_t end_square_free = 0;
    std::uint64_t end_avail = 0;
    std::uint64_t end_lonely = 0;
    int end_h = 0;
    int end_depth = 0;
    // The fields the subtree wrote, with their last values.
    std::uint64_t entered = 0;   // squares stepped onto (origine, index written)
    std::uint64_t moved = 0;     // squares moved from (destination written)
    std::uint64_t accepted = 0;  // squares a move was accepted from (dead-end test)
    std::int8_t origine[64]{};
    std::int8_t index[64]{};
    std::int8_t destination[64]{};
    std::int8_t accepted_to[64]{};
    // Attempt, counted within the subtree, at which step d was first
    // reached, for d from the root's step + 1 to max_depth.
    int max_depth = 0;
    std::uint64_t first_reach[65]{};
};

// The path of a paused subtree, from its root to where it stopped: what a
// walk needs, besides the result, to go on from there.
struct PausedPath {
    int path[65];
    std::uint64_t rest[65];
    std::uint64_t lonely_at[65];
};

namespace subtree {

// A subtree's walk looks at its Control every kChunk attempts (a helper looks
// then whether the run still needs it: the end of a run waits for that).
inline constexpr std::uint64_t kChunk = std::uint64_t{1} << 14;
inline constexpr std::uint64_t kNever = ~std::uint64_t{0};

// What a subtree reports while it is worked: the first attempt at each new
// step; and where it stops to look whether the run still needs it.
class Report {
public:
    Report(int target, int depth, std::uint64_t* first_reach)
        : target_(target), max_depth_(depth), first_reach_(first_reach) {}
    int watch() const { return std::min(target_, max_depth_ + 1); }
    std::uint64_t quiet_below() const { return limit_; }
    bool moved_to(int depth, std::uint64_t avance, std::uint64_t) {
        if (depth > max_depth_) {
            first_reach_[depth] = avance;
            max_depth_ = depth;
        }
        return depth >= target_;
    }
    bool stepped(std::uint64_t, std::uint64_t) { return true; }
    void set_limit(std::uint64_t limit) { limit_ = limit; }
    int max_depth() const { return max_depth_; }

private:
    const int target_;
    int max_depth_;
    std::uint64_t* const first_reach_;
    std::uint64_t limit_ = 0;
};

// Sets w up to walk job from its root: nothing stepped onto yet, the walk
// stops when it steps back past the root.
template <bool Detect, class Rows>
void start_walk(const SubtreeJob& job, const Rows& rows, plain::Walk& w) {
    for (int n = 0; n < 64; ++n) {
        w.origine[n] = -1;  // not stepped onto in this subtree
        w.destination[n] = -1;
        w.accepted[n] = -1;
    }
    w.index[job.root] = job.depth;
    w.free = job.free;
    w.square_free = job.square_free;
    w.h = job.root;
    w.depth = job.depth;
    w.path[job.depth - 1] = -1;
    w.path[job.depth] = job.root;
    w.avail = rows.moves(job.root);
    if constexpr (Detect) {
        w.lonely = detect::lonely_of(rows, job.root, w.free, w.square_free);
        w.lonely_at[job.depth] = w.lonely;
    }
    w.avance = 0;
    w.recule = 0;
}

// The result of a subtree whose walk w ended with end, its highest step
// max_depth (first_reach is filled as it goes).
inline void result_of(const plain::Walk& w, SubtreeResult::End end, int max_depth, bool detect,
                      SubtreeResult& s) {
    s.end = end;
    s.avance = w.avance;
    s.recule = w.recule;
    s.end_free = w.free;
    s.end_square_free = w.square_free;
    s.end_avail = w.avail;
    s.end_lonely = w.lonely;
    s.end_h = w.h;
    s.end_depth = w.depth;
    s.max_depth = max_depth;
    s.entered = 0;
    s.moved = 0;
    s.accepted = 0;
    for (int n = 0; n < 64; ++n) {
        if (w.origine[n] >= 0) {
            s.entered |= plain::bit(n);
            s.origine[n] = static_cast<std::int8_t>(w.origine[n]);
            s.index[n] = static_cast<std::int8_t>(w.index[n]);
        }
        if (w.destination[n] >= 0) {
            s.moved |= plain::bit(n);
            s.destination[n] = static_cast<std::int8_t>(w.destination[n]);
        }
        if (detect && w.accepted[n] >= 0) {
            s.accepted |= plain::bit(n);
            s.accepted_to[n] = static_cast<std::int8_t>(w.accepted[n]);
        }
    }
}

// The path of a paused subtree walk, from its root's step to where it stopped.
inline void keep_path(const plain::Walk& w, int root_depth, bool detect, PausedPath& p) {
    for (int d = root_depth; d <= w.depth; ++d) {
        p.path[d] = w.path[d];
        if (d < w.depth) p.rest[d] = w.rest[d];
        if (detect) p.lonely_at[d] = w.lonely_at[d];
    }
}

template <bool Detect, class Rows, class R>
plain::Stop walk_on(plain::Walk& w, const Rows& rows, R& report, std::uint64_t max_attempts) {
    if constexpr (Detect) {
        return detect::walk(w, rows, report, max_attempts);
    } else {
        return plain::walk(w, rows, report, max_attempts);
    }
}

// A subtree worked a chunk at a time, so that whoever works it can look at
// other things between two chunks (the thread that merges does). Control:
//   bool cancelled()             the run needs this subtree no more;
//   std::uint64_t pause_at()     the attempt count (within the subtree) to
//                                stop at, exactly, or kNever.
template <bool Detect, class Rows>
class Work {
public:
    Work(const SubtreeJob& job, const Rows& rows, int target, plain::Walk& w, SubtreeResult& out)
        : rows_(rows), w_(w), out_(out), report_(target, job.depth, out.first_reach) {
        start_walk<Detect>(job, rows, w);
    }

    // Walks one more chunk of at most `chunk` attempts; true once the subtree
    // is worked (the result is then written), false when there is more.
    template <class Control>
    bool step(Control& control, std::uint64_t chunk = kChunk) {
        const std::uint64_t pause = control.pause_at();
        // A pause the walk has already passed cannot be kept: the subtree
        // is then worked to its end, and the run finds the attempt again.
        const bool pausing = pause != kNever && pause >= w_.avance;
        if (pausing && pause == w_.avance) return finish(SubtreeResult::End::Paused);
        until_ = std::min(w_.avance + chunk, pausing ? pause : kNever);
        report_.set_limit(until_);
        const plain::Stop stop = walk_on<Detect>(w_, rows_, report_, until_);
        if (stop == plain::Stop::Target) return finish(SubtreeResult::End::Reached);
        if (stop == plain::Stop::Exhausted) return finish(SubtreeResult::End::Failed);
        if (pausing && w_.avance == pause) return finish(SubtreeResult::End::Paused);
        return false;
    }

    // The highest step the subtree has reached so far.
    int max_depth() const { return report_.max_depth(); }

    // The path of a paused subtree, from its root's step to where it stopped.
    void keep_path(int root_depth, PausedPath& p) const {
        subtree::keep_path(w_, root_depth, Detect, p);
    }

private:
    bool finish(SubtreeResult::End end) {
        result_of(w_, end, report_.max_depth(), Detect, out_);
        return true;
    }

    const Rows& rows_;
    plain::Walk& w_;
    SubtreeResult& out_;
    Report report_;
    std::uint64_t until_ = 0;
};

}  // namespace subtree

class Progress;
class SearchSink;
class SharedSearch;
struct SearchSharing;

// Works job in one go, shared out by shared when one is given (the threads
// of a rank of an MPI job), else on this thread, as subtree::Work does a
// chunk at a time: to its end, or paused at pause_at attempts exactly. The
// subtree's time ticks (every 8000 of its own attempts) go to sink, whose
// answer can stop it: false is then returned, and the result means nothing.
bool work_subtree(const SubtreeJob& job, int target, bool detect,
                  const plain::NumberedRows* numbered, std::uint64_t pause_at, SharedSearch* shared,
                  const SearchSharing& sharing, SearchSink& sink, SubtreeResult& out,
                  PausedPath& paused);

}  // namespace pdc
