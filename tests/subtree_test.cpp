// SPDX-License-Identifier: MIT
// A subtree of a shared search gives the same result however it is worked: a
// chunk at a time on one thread (as the helper threads work it), in one go,
// or shared out again over threads (as a rank of an MPI job works it), to its
// end or paused at an attempt count.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "search/parallel_search.h"
#include "search/search_tour.h"
#include "search/subtree.h"

using namespace pdc;

namespace {

// Passed to each call of step. It never cancels, so a Work driven with it finishes only by
// reaching its end or the attempt count in pause; left at kNever, no pause is asked for.
struct Control {
    std::uint64_t pause = subtree::kNever;
    bool cancelled() const { return false; }
    std::uint64_t pause_at() const { return pause; }
};

// The first squares of the board (a1, b1...) free but for the root: every
// path in them is tried before the subtree fails.
SubtreeJob first_squares(int squares, int root, int depth) {
    // squares must stay below 64, since shifting a 64-bit one by 64 is undefined. With 28 squares
    // and root 20, bits 0 to 27 are set and bit 20 is then cleared, leaving 27 free squares. Both
    // masks hold the same set here.
    SubtreeJob job;
    job.root = root;
    job.depth = depth;
    job.free = (std::uint64_t{1} << squares) - 1;
    job.free &= ~(std::uint64_t{1} << root);
    job.square_free = job.free;
    return job;
}

void expect_same(const SubtreeResult& a, const SubtreeResult& b, int root_depth,
                 const std::string& where) {
    // An ASSERT leaves only this function, so callers check HasFatalFailure afterwards. The masks
    // and max_depth are compared before the arrays, because the loops below use those of a to pick
    // entries in both results.
    ASSERT_EQ(a.end, b.end) << where;
    ASSERT_EQ(a.avance, b.avance) << where;
    ASSERT_EQ(a.recule, b.recule) << where;
    ASSERT_EQ(a.end_free, b.end_free) << where;
    ASSERT_EQ(a.end_h, b.end_h) << where;
    ASSERT_EQ(a.end_depth, b.end_depth) << where;
    ASSERT_EQ(a.end_avail, b.end_avail) << where;
    ASSERT_EQ(a.entered, b.entered) << where;
    ASSERT_EQ(a.moved, b.moved) << where;
    ASSERT_EQ(a.accepted, b.accepted) << where;
    ASSERT_EQ(a.max_depth, b.max_depth) << where;
    for (int n = 0; n < 64; ++n) {
        // Array entries whose bit is clear in the matching mask are not compared: the two ways of
        // working may leave different values there.
        if ((a.entered >> n) & 1u) {
            ASSERT_EQ(a.origine[n], b.origine[n]) << where << " " << n;
            ASSERT_EQ(a.index[n], b.index[n]) << where << " " << n;
        }
        if ((a.moved >> n) & 1u) {
            ASSERT_EQ(a.destination[n], b.destination[n]) << where << " " << n;
        }
        if ((a.accepted >> n) & 1u) {
            ASSERT_EQ(a.accepted_to[n], b.accepted_to[n]) << where << " " << n;
        }
    }
    // The root's own depth is left out; if nothing went deeper than the root, the loop compares
    // nothing.
    for (int d = root_depth + 1; d <= a.max_depth; ++d)
        ASSERT_EQ(a.first_reach[d], b.first_reach[d]) << where << " step " << d;
}

}  // namespace

TEST(Subtree, TheSameResultHoweverItIsWorked) {
    SearchPool pool(3);
    const SearchSharing fine{.alone_for = 10, .split_depth = 40, .detect_split_depth = 40};
    for (const bool detect : {false, true}) {
        for (const int root : {0, 9, 20}) {
            // The root stands at depth 33 with 27 squares free, so no path gets past depth 60. The
            // target of 64 is out of reach and the whole subtree has to be exhausted.
            const SubtreeJob job = first_squares(28, root, 33);
            SubtreeResult chunked;
            plain::Walk w;
            Control never;
            // Detection is a template argument of Work, so the runtime flag needs one branch for
            // each value.
            if (detect) {
                subtree::Work<true, plain::KnightRows> work(job, plain::KnightRows{}, 64, w,
                                                            chunked);
                // step returns true once the work has ended, hence the empty body.
                while (!work.step(never)) {
                }
            } else {
                subtree::Work<false, plain::KnightRows> work(job, plain::KnightRows{}, 64, w,
                                                             chunked);
                while (!work.step(never)) {
                }
            }
            const std::string where =
                std::string(detect ? "detection" : "plain") + " from " + std::to_string(root);
            // Long enough to be shared out.
            ASSERT_GT(chunked.avance, std::uint64_t{1} << 17) << where;
            // Null works the subtree without sharing, the pool shares it out. The casts give both
            // list elements one type, which the braced list needs.
            for (SharedSearch* shared :
                 {static_cast<SharedSearch*>(nullptr), static_cast<SharedSearch*>(&pool)}) {
                QuietSink sink;
                SubtreeResult whole;
                PausedPath paused{};
                ASSERT_TRUE(work_subtree(job, 64, detect, nullptr, subtree::kNever, shared, fine,
                                         sink, whole, paused));
                expect_same(chunked, whole, job.depth, where + (shared ? " shared" : " in one go"));
                if (HasFatalFailure()) return;
            }
            // Paused on the way, the same in both ways, path included.
            for (const std::uint64_t at :
                 {std::uint64_t{1}, chunked.avance / 3, chunked.avance - 1}) {
                // The total was asserted to exceed 131072, so these three counts differ and all
                // fall before the end: a total of 300000 gives 1, 100000 and 299999. That is why
                // each run must end as Paused.
                Control pausing{at};
                SubtreeResult a;
                PausedPath pa{};
                if (detect) {
                    subtree::Work<true, plain::KnightRows> work(job, plain::KnightRows{}, 64, w, a);
                    while (!work.step(pausing)) {
                    }
                    // The path is read from the Work while it is still in scope; the result in a
                    // outlives it.
                    work.keep_path(job.depth, pa);
                } else {
                    subtree::Work<false, plain::KnightRows> work(job, plain::KnightRows{}, 64, w,
                                                                 a);
                    while (!work.step(pausing)) {
                    }
                    work.keep_path(job.depth, pa);
                }
                ASSERT_EQ(a.end, SubtreeResult::End::Paused) << where << " at " << at;
                QuietSink sink;
                SubtreeResult b;
                PausedPath pb{};
                ASSERT_TRUE(work_subtree(job, 64, detect, nullptr, at, &pool, fine, sink, b, pb));
                expect_same(a, b, job.depth, where + " paused at " + std::to_string(at));
                // The path is compared up to and including the end square, but rest only above it;
                // for the end square itself, expect_same has compared end_avail.
                for (int d = job.depth; d <= a.end_depth; ++d) {
                    ASSERT_EQ(pa.path[d], pb.path[d]) << where << " " << d;
                    if (d < a.end_depth) {
                        ASSERT_EQ(pa.rest[d], pb.rest[d]) << where << " " << d;
                    }
                }
                if (HasFatalFailure()) return;
            }
        }
    }
}
