// SPDX-License-Identifier: MIT
#pragma once
// SearchPool: helper threads that share out a long run of a bitboard walk (the
// plain search or the one with the dead-end test, on rows in square order or
// numbered), with results exactly those of the same run on one thread.
//
// The run is a depth-first walk. This thread walks the steps above a split
// depth (skeleton.h) and hands out the subtree of each square entered below
// it (subtree.h); the helpers and this thread work them; this thread takes
// their results back strictly in order (shared_run.h). The first subtree
// that reaches the target ends the run; what was worked beyond it is thrown
// away, and the walk above the split depth, as it stood after that subtree,
// is found again from a snapshot kept every few subtrees, so that the board
// is exactly what a single walk leaves.
//
// A subtree that proves long while the run waits for it (it is the next one
// to take back) is shared out in turn by the thread that works it, one level
// down, with a deeper split, the same way: its own subtrees handed out to
// every thread and taken back in order into its result. So a long subtree
// does not leave the other threads with nothing to do but work ahead.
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

#include <array>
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

    // How many levels a run shares out at most: the run, and a long subtree
    // shared out again, and a long one of those.
    static constexpr int kLevels = 3;

private:
    struct Slot;
    struct SlotsFree;
    struct Level;
    class BuildSlots;
    class SlotControl;
    class LevelSink;
    template <bool Detect, class Rows>
    class LevelCrew;
    // A walk of its own for each thread, on cache lines of its own: the loop
    // writes into it at every attempt.
    struct alignas(64) Scratch {
        plain::Walk w;
    };
    // How a turn at a subtree left it.
    enum class Turn { Going, Worked, Cancelled };

    template <bool Detect, class Rows>
    plain::Stop run_as(plain::Walk& w, Progress& progress, int target, std::uint64_t max_attempts,
                       const SearchSharing& sharing, const plain::NumberedRows* numbered,
                       const Rows& rows);
    // What the helpers read of the run, fixed for its length.
    void set_up(int target, std::uint64_t attempts, const SearchSharing& sharing, bool detect,
                const plain::NumberedRows* numbered);
    // Shares out w at level k, split at step split, driven by the calling
    // thread.
    template <bool Detect, class Rows>
    plain::Stop run_level(int k, int split, plain::Walk& w, Progress& progress,
                          std::uint64_t max_attempts, const Rows& rows);
    // Works subtree seq of level k on scratch with work, for stretch
    // attempts at most, and tells whoever waits for it once it is worked.
    template <bool Detect, class Rows>
    Turn turn(int k, std::uint64_t seq, subtree::Work<Detect, Rows>& work, plain::Walk& scratch,
              const Rows& rows, std::uint64_t stretch);
    // The subtree seq of level k, worked so far on w, shared out again at
    // level k + 1; false when it was cancelled meanwhile.
    template <bool Detect, class Rows>
    bool share_again(int k, std::uint64_t seq, plain::Walk& w, int max_depth, const Rows& rows);
    // Whether subtree seq of level k, worked that far, is to be shared out
    // again now (and level k + 1 is then taken for it).
    bool worth_sharing_again(int k, std::uint64_t seq, std::uint64_t attempts);
    // The attempts after which a subtree is shared again, in a run that has
    // made these so far.
    std::uint64_t share_again_threshold(std::uint64_t attempts) const;

    void help(unsigned id) override;
    Level& level_at(int k) const { return *levels_[static_cast<std::size_t>(k)]; }
    // Claims the next subtree of level k, if one is ready.
    bool claim(int k, std::uint64_t& seq);
    // Counts this thread in at the deepest level, from the last down to
    // level `to`, that has a subtree ready, and claims it there (k, seq);
    // false, counted in nowhere, when none has.
    bool enter_any(int to, int& k, std::uint64_t& seq);
    // Counts this thread out of level k.
    void leave(int k);
    // Claims and works a subtree of any level; false when there is none.
    bool work_once(plain::Walk& scratch);
    void work(int k, std::uint64_t seq, plain::Walk& scratch);
    // A subtree is worked: whoever waits for it learns so.
    void done(int k, std::uint64_t seq);
    // Tells the sleeping helpers that there is new work or that a level ends.
    void wake_helpers();
    // The driver of level k waits a little for its subtree seq.
    void wait_for(int k, std::uint64_t seq);

    std::unique_ptr<Scratch[]> scratch_;  // one per thread, this thread's last
    std::array<std::unique_ptr<Level>, kLevels> levels_;
    alignas(64) std::atomic<bool> active_{false};
    alignas(64) std::atomic<std::uint32_t> news_{0};  // one more at each batch, and each end
    // The attempts after which the subtree waited for is shared again: it
    // grows with the run's attempts taken back, written by the driver of
    // the top level only.
    alignas(64) std::atomic<std::uint64_t> share_again_now_{0};

    // Fixed for one run, written before the helpers are woken.
    int target_ = 0;
    bool detect_ = false;
    const plain::NumberedRows* numbered_ = nullptr;
    std::uint64_t share_again_first_ = 0;
    std::uint64_t share_again_after_ = 0;
    int share_again_shift_ = 0;
    int split_step_ = 0;
    std::size_t batch_ = 0;

    // Last, so that the threads stop before anything they use goes.
    HelperThreads threads_;
};

}  // namespace pdc
