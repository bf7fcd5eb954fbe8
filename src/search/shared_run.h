// SPDX-License-Identifier: MIT
#pragma once
// SharedRun: what every way of sharing a run out has in common, whoever
// works the subtrees (the helper threads of this process, or the ranks of an
// MPI job): the stretch walked alone first, the split depth, the walk above
// it with its snapshots, the results taken back in order, and how the run
// ends, with the walk left exactly as a single walk leaves it.
//
// The one who shares the run out hands subtrees out (hand_out), gets them
// worked however it likes, and offers the next one in order (take_next),
// until the run has ended; then finish() puts the walk together.

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "search/in_order_merge.h"
#include "search/plain_walk.h"
#include "search/progress.h"
#include "search/search_tour.h"
#include "search/skeleton.h"
#include "search/subtree.h"

namespace pdc {

// The split depth of a run whose walk w stands at its start: the subtrees
// start below the start's step and above the target.
inline int split_depth_for(const plain::Walk& w, int target, int wanted) {
    // The step of the square the walk starts from: it never steps back past it.
    int top = w.depth;
    while (top > 1 && w.path[top - 1] >= 0) --top;
    return std::max(std::min(wanted, target - 1), top + 1);
}

// Walks w alone until the run proves long (alone_for attempts), has been as
// deep as the split depth (so that no step above it can be a new highest one)
// and stands above its highest step (so that no root handed out can be one
// either). False when the run ended meanwhile (stop holds why).
template <bool Detect, class Rows>
bool walk_alone_first(plain::Walk& w, const Rows& rows, Progress& progress,
                      std::uint64_t max_attempts, std::uint64_t alone_for, int split,
                      plain::Stop& stop) {
    const std::uint64_t alone = std::max<std::uint64_t>(alone_for, 1);
    for (bool first = true;; first = false) {
        const std::uint64_t stretch = first ? alone : 4096;
        const std::uint64_t until =
            max_attempts - w.avance > stretch ? w.avance + stretch : max_attempts;
        progress.set_limit(until);
        stop = subtree::walk_on<Detect>(w, rows, progress, until);
        if (stop != plain::Stop::Limit || until == max_attempts || progress.stop_asked()) {
            progress.set_limit(max_attempts);
            return false;
        }
        if (progress.max_index() >= split && w.depth < progress.max_index()) break;
    }
    progress.set_limit(max_attempts);
    return true;
}

// Whether the run w, to be split at step split, is to be shared out: it
// reaches the split depth below the target, and has not ended by the time
// it is walked alone first (walk_alone_first). False when it has ended,
// walked alone (stop holds why).
template <bool Detect, class Rows>
bool start_sharing(plain::Walk& w, const Rows& rows, Progress& progress, int target,
                   std::uint64_t max_attempts, std::uint64_t alone_for, int split,
                   plain::Stop& stop) {
    if (split < target && w.avance < max_attempts)
        return walk_alone_first<Detect>(w, rows, progress, max_attempts, alone_for, split, stop);
    stop = subtree::walk_on<Detect>(w, rows, progress, max_attempts);
    return false;
}

template <bool Detect, class Rows>
class SharedRun {
public:
    // How the next subtree in order was met.
    enum class Next {
        NotYet,       // not worked yet: it may be told to pause at budget()
        Taken,        // taken back; the next one can come
        PassedLimit,  // worked past the attempt limit, which falls in it
        Ended,        // the run has ended (see finish)
    };

    // live, rebuilt: room for the walk above the split depth, and for the
    // same found again at the end. The run's walk is w, as it stands after
    // walk_alone_first.
    SharedRun(const Rows& rows, plain::Walk& w, Progress& progress, int split,
              std::uint64_t max_attempts, SkeletonSnapshots& snapshots, SkeletonState& live,
              SkeletonState& rebuilt)
        : rows_(rows),
          w_(w),
          progress_(progress),
          split_(split),
          max_attempts_(max_attempts),
          snapshots_(snapshots),
          live_(live),
          rebuilt_(rebuilt),
          skeleton_(rows, live),
          merge_(progress, w.avance, w.recule) {
        live.w = w;
        live.back = false;
        live.handed_out = 0;
        std::fill(std::begin(live.entry_stamp), std::end(live.entry_stamp), 0);
        std::fill(std::begin(live.move_stamp), std::end(live.move_stamp), 0);
        std::fill(std::begin(live.accept_stamp), std::end(live.accept_stamp), 0);
    }

    // Subtrees taken back so far: the next one in order has this number.
    std::uint64_t merged() const { return merge_.merged(); }
    // The run's attempts up to the last subtree taken back.
    std::uint64_t attempts() const { return merge_.avance(); }
    bool ended() const { return end_ != End::Running; }

    // Hands out the next subtree into job; false once the walk above has
    // gone back past its start (no more subtrees).
    bool hand_out(SubtreeJob& job) {
        if (walked_out_) return false;
        snapshots_.keep(live_);
        if (skeleton_.next(split_, job)) return true;
        walked_out_ = true;
        last_gap_ = job;
        return false;
    }

    // The attempts left to the next subtree in order once the walk is at its
    // root, when an attempt limit is set (subtree::kNever otherwise).
    std::uint64_t budget(const SubtreeJob& job) const {
        if (max_attempts_ == kNoAttemptLimit) return subtree::kNever;
        const std::uint64_t before_root = merge_.avance() + job.gap_avance;
        return before_root >= max_attempts_ ? 0 : max_attempts_ - before_root;
    }

    // The next subtree in order, job, with its result once it is worked
    // (null before). The run may end here.
    Next take_next(const SubtreeJob& job, const SubtreeResult* r) {
        const std::uint64_t before_root = merge_.avance() + job.gap_avance;
        // A single walk makes attempt k only when k - 1 is below the limit.
        if (before_root >= max_attempts_) return end(End::Alone);
        if (r == nullptr) return Next::NotYet;
        const std::uint64_t ends_at = before_root + r->avance;
        if (ends_at > max_attempts_) return Next::PassedLimit;
        merge_.take(job, *r);
        if (r->end == SubtreeResult::End::Reached) {
            last_job_ = job;
            last_ = r;
            return end(End::Reached);
        }
        if (r->end == SubtreeResult::End::Paused) {
            last_job_ = job;
            last_ = r;
            return end(End::Paused);
        }
        // At the limit, the walk stops at the top of the next iteration,
        // once the steps back after this subtree are made.
        if (ends_at == max_attempts_ || progress_.stop_asked()) return end(End::Alone);
        return Next::Taken;
    }

    // Every subtree handed out is taken back and the walk above went back
    // past its start: the run ends (alone, if the limit falls in that last
    // stretch).
    bool all_taken(std::uint64_t handed) {
        if (!walked_out_ || merge_.merged() != handed) return false;
        end(merge_.avance() + last_gap_.gap_avance > max_attempts_ ? End::Alone : End::Exhausted);
        return true;
    }

    // The run is to end after the last subtree taken back, a single walk
    // going on from there (a stop is asked, or the limit was passed unseen).
    void end_alone() { end(End::Alone); }

    // Puts the walk together as a single walk leaves it, and goes on alone
    // from there where the run ends so. paused: the path of the subtree
    // that paused, if one did.
    plain::Stop finish(const PausedPath& paused) {
        plain::Walk& w = w_;
        SkeletonState& k = rebuilt_;
        switch (end_) {
            case End::Alone: {
                // From just after the last subtree taken, alone with the
                // attempts that are left.
                snapshots_.state_after<Detect>(merge_.merged(), split_, rows_, k);
                merge_.apply(k);
                const bool on = Skeleton<Detect, Rows>(rows_, k).settle_back();
                w = k.w;
                return on ? subtree::walk_on<Detect>(w, rows_, progress_, max_attempts_)
                          : plain::Stop::Exhausted;
            }
            case End::Reached:
            case End::Paused: {
                // The walk above as it stood after the last subtree was
                // handed out, with the subtree's end on top.
                const SubtreeResult& r = *last_;
                snapshots_.state_after<Detect>(merge_.merged(), split_, rows_, k);
                merge_.apply(k);
                k.w.free = r.end_free;
                k.w.square_free = r.end_square_free;
                k.w.h = r.end_h;
                k.w.depth = r.end_depth;
                k.w.avail = r.end_avail;
                k.w.lonely = r.end_lonely;
                w = k.w;
                if (end_ == End::Reached) return plain::Stop::Target;
                for (int d = last_job_.depth; d <= r.end_depth; ++d) {
                    w.path[d] = paused.path[d];
                    if (d < r.end_depth) w.rest[d] = paused.rest[d];
                    if (Detect) w.lonely_at[d] = paused.lonely_at[d];
                }
                return subtree::walk_on<Detect>(w, rows_, progress_, max_attempts_);
            }
            case End::Exhausted:
            case End::Running:
                break;
        }
        merge_.take_gap(last_gap_.gap_avance, last_gap_.gap_recule);
        merge_.apply(live_);
        w = live_.w;
        return plain::Stop::Exhausted;
    }

private:
    // How the run ends: a subtree reached the target, or paused at the
    // limit; the walk above went back past its start; or a single walk
    // takes over just after the last subtree taken (the limit falls above
    // the split depth or was passed unseen, or a stop is asked).
    enum class End { Running, Reached, Paused, Exhausted, Alone };

    Next end(End e) {
        end_ = e;
        return Next::Ended;
    }

    const Rows& rows_;
    plain::Walk& w_;
    Progress& progress_;
    const int split_;
    const std::uint64_t max_attempts_;
    SkeletonSnapshots& snapshots_;
    SkeletonState& live_;
    SkeletonState& rebuilt_;
    Skeleton<Detect, Rows> skeleton_;
    InOrderMerge merge_;
    End end_ = End::Running;
    bool walked_out_ = false;
    SubtreeJob last_gap_;  // the counts after the last subtree, once walked out
    SubtreeJob last_job_;  // the subtree that reached the target or paused
    const SubtreeResult* last_ = nullptr;
};

}  // namespace pdc
