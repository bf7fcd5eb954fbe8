// SPDX-License-Identifier: MIT
#pragma once
// The walk above the split depth of a shared search: it walks step by step as
// a single walk does, on the assumption that each subtree it enters fails
// (most do), and hands each subtree out as a SubtreeJob. Every write it
// makes is stamped with the number of subtrees handed out before it, so that
// its writes and those of the subtrees can be put back in the order of a
// single walk.
//
// A subtree is handed out when the walk enters a square at or below the
// split depth: so a run that goes on from a head below the split depth hands
// out what is left of the head's subtree piece by piece, each remaining
// square of its path giving its remaining children, before the walk is back
// above the split depth.
//
// The state is plain data (SkeletonState), so that the walk as it stood after
// some subtree can be kept and walked on again later: Snapshots keeps it
// every kEvery subtrees, so that the state after any subtree still being
// worked is found again in at most kEvery steps of the walk.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "search/detect_walk.h"
#include "search/plain_walk.h"
#include "search/subtree.h"
#include "search/walk_step.h"

namespace pdc {

struct SkeletonState {
    plain::Walk w;
    bool back = false;  // a step back (blocage) onto the head comes next
    std::uint64_t handed_out = 0;
    std::uint64_t entry_stamp[64]{};
    std::uint64_t move_stamp[64]{};
    std::uint64_t accept_stamp[64]{};
};

template <bool Detect, class Rows>
class Skeleton {
public:
    Skeleton(const Rows& rows, SkeletonState& s) : rows_(rows), s_(s) {}

    // Walks on to the next subtree and describes it in job; false when the
    // walk went back past its start (the gap then holds the last counts).
    bool next(int split, SubtreeJob& job) {
        plain::Walk& w = s_.w;
        job.gap_avance = 0;
        job.gap_recule = 0;
        if (s_.back && !step_back(job.gap_recule)) return false;
        for (;;) {
            ++job.gap_avance;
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
                    s_.move_stamp[w.h] = s_.handed_out;
                }
                if (!step::walk_back<true>(w, w, rows_, job.gap_recule)) return false;
                continue;
            }
            const step::Move m = step::take(w, w, taken);
            s_.move_stamp[w.h] = s_.handed_out;
            if constexpr (Detect) {
                w.accepted[w.h] = m.n;
                s_.accept_stamp[w.h] = s_.handed_out;
            }
            s_.entry_stamp[m.n] = s_.handed_out;
            if (w.depth + 1 >= split) {
                job.root = m.n;
                job.depth = w.depth + 1;
                job.free = w.free & ~taken;
                job.square_free = w.square_free & ~rows_.square_bit(m.n);
                ++s_.handed_out;
                // Taken to fail: the root stays free and the head steps back.
                s_.back = true;
                return true;
            }
            step::enter<true>(w, w, rows_, m.n, taken, rows_.moves(m.n));
            if constexpr (Detect)
                w.lonely_at[w.depth] = detect::lonely_of(rows_, m.n, w.free, w.square_free);
        }
    }

    // Makes the step back that is due, if one is, so that the walk is what a
    // single walk holds at the top of its next iteration; false when that
    // goes back past the start.
    bool settle_back() {
        if (s_.back && !step_back(s_.w.recule)) return false;
        if constexpr (Detect) s_.w.lonely = s_.w.lonely_at[s_.w.depth];
        return true;
    }

private:
    // The step back onto the head that is due, counted in recule, and the
    // walk back on from there if the head has no slot left.
    bool step_back(std::uint64_t& recule) {
        s_.back = false;
        plain::Walk& w = s_.w;
        return step::back_onto(w, w, recule) || step::walk_back<true>(w, w, rows_, recule);
    }

    const Rows& rows_;
    SkeletonState& s_;
};

// The skeleton's state after every kEvery-th subtree handed out, for as many
// of them as a run can still need.
class SkeletonSnapshots {
public:
    static constexpr std::uint64_t kEvery = 64;

    // window: how many subtrees are handed out ahead of the one taken next.
    explicit SkeletonSnapshots(std::size_t window)
        : count_(window / kEvery + 3), kept_(std::make_unique<SkeletonState[]>(count_)) {}

    // Called before each subtree is handed out.
    void keep(const SkeletonState& s) {
        if (s.handed_out % kEvery == 0) kept_[(s.handed_out / kEvery) % count_] = s;
    }

    // The state after `handed` subtrees were handed out, walked again from
    // the latest snapshot before it.
    template <bool Detect, class Rows>
    void state_after(std::uint64_t handed, int split, const Rows& rows, SkeletonState& out) const {
        out = kept_[(handed / kEvery) % count_];
        Skeleton<Detect, Rows> walk(rows, out);
        SubtreeJob unused;
        while (out.handed_out < handed && walk.next(split, unused)) {
        }
    }

private:
    std::size_t count_;
    std::unique_ptr<SkeletonState[]> kept_;
};

}  // namespace pdc
