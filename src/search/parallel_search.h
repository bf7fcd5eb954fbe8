// SPDX-License-Identifier: MIT
#pragma once
// SearchPool: helper threads that share out a long run of a bitboard walk (the
// plain search or the one with the dead-end test, on rows in square order or
// numbered), with results exactly those of the same run on one thread.
//
// The run is a depth-first walk. This thread walks the steps above a split
// depth (skeleton.h) and hands out the subtree of each square entered below
// it (subtree.h); the helpers and this thread work them; this thread takes
// their results back strictly in order (in_order_merge.h). The first subtree
// that reaches the target ends the run; what was worked beyond it is thrown
// away, and the walk above the split depth, as it stood after that subtree,
// is found again from a snapshot kept every few subtrees, so that the board
// is exactly what a single walk leaves.
//
// With an attempt limit, the subtree in which the limit falls is told to
// pause at the limit exactly as soon as it is the next one in order; if it
// has already passed it, or the limit falls above the split depth, a single
// walk takes over from the state just before, with the attempts that are
// left. A stop the sink has asked for (a time tick to come will answer
// "stop") ends the sharing at once: a single walk takes over from the state
// after the last subtree taken back, and stops at its next time tick. So a
// run stops as fast after a day as after a second.
//
// A run is first walked alone for a while (SearchSharing::alone_for): most
// runs end before the helpers would pay.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "search/helper_threads.h"
#include "search/plain_walk.h"
#include "search/shared_search.h"
#include "search/skeleton.h"
#include "search/subtree.h"

namespace pdc {

class SearchPool final : public SharedSearch, private HelperThreads::Work {
public:
    using StartThread = HelperThreads::StartThread;

    // helpers: threads started besides the calling one. A thread that cannot
    // be started leaves the pool with the helpers started before it.
    explicit SearchPool(unsigned helpers, StartThread start = &HelperThreads::start_thread);
    ~SearchPool();
    SearchPool(const SearchPool&) = delete;
    SearchPool& operator=(const SearchPool&) = delete;

    unsigned helpers() const { return threads_.count(); }
    unsigned workers() const override { return helpers() + 1; }

    plain::Stop run(plain::Walk& w, Progress& progress, int target, std::uint64_t max_attempts,
                    const SearchSharing& sharing, bool detect,
                    const plain::NumberedRows* numbered) override;

private:
    struct Slot;
    // A walk of its own for each thread, on cache lines of its own: the loop
    // writes into it at every attempt.
    struct alignas(64) Scratch {
        plain::Walk w;
    };
    // A counter that some threads write while the others read it, alone on
    // its cache line.
    template <class T>
    struct alignas(64) Hot {
        std::atomic<T> v;
    };
    class SlotControl;

    template <bool Detect, class Rows>
    plain::Stop run_as(plain::Walk& w, Progress& progress, int target, std::uint64_t max_attempts,
                       const SearchSharing& sharing, const Rows& rows);
    template <bool Detect, class Rows>
    bool work_as(std::uint64_t seq, Slot& s, plain::Walk& scratch, const Rows& rows);

    Slot& slot(std::uint64_t seq);
    void help(unsigned id) override;
    // Claims the next subtree, if one is ready; false when there is none.
    bool claim(std::uint64_t& seq);
    // Claims the next subtree, if one is ready, and works it.
    bool work_once(plain::Walk& scratch);
    void work(std::uint64_t seq, Slot& s, plain::Walk& scratch);
    // A subtree is worked: whoever waits for it learns so.
    void done(std::uint64_t seq, Slot& s);
    // Tells the sleeping helpers that there is new work or that the run ends.
    void wake_helpers();
    // This thread waits a little for subtree seq to be worked.
    void wait_for(std::uint64_t seq);

    std::unique_ptr<Scratch[]> scratch_;  // one per thread, this thread's last
    std::size_t window_ = 0;              // subtrees handed out ahead
    std::unique_ptr<Slot[]> slots_;       // made by the first run shared out
    SkeletonSnapshots snapshots_;
    std::unique_ptr<SkeletonState> live_;     // the walk above the split depth
    std::unique_ptr<SkeletonState> rebuilt_;  // the same, found again at the end
    std::unique_ptr<PausedPath> paused_;      // the path of the subtree that paused

    std::atomic<bool> active_{false};
    Hot<std::uint64_t> produced_{};
    Hot<std::uint64_t> next_claim_{};
    Hot<std::uint64_t> cancel_from_{};
    Hot<std::uint32_t> news_{};  // one more at each batch of work and at the end
    // This thread's wait for the subtree it takes next.
    std::mutex wait_mutex_;
    std::condition_variable wait_;
    Hot<std::uint64_t> waiting_on_{};

    // Fixed for one run, written before the helpers are woken.
    int target_ = 0;
    bool detect_ = false;
    const plain::NumberedRows* numbered_ = nullptr;

    // Last, so that the threads stop before anything they use goes.
    HelperThreads threads_;
};

}  // namespace pdc
