// SPDX-License-Identifier: MIT
#pragma once
// SearchPool: helper threads that share out a long run of a bitboard walk (the
// plain search or the one with the dead-end test, on rows in square order or
// numbered), with results exactly those of the same run on one thread.
//
// The run is a depth-first walk; below a fixed step (the split depth) the
// subtree of each square it enters is a piece of work of its own: given the
// square and the free squares, its counts, the fields it writes and whether it
// reaches the target depend on nothing else (the dead-end test's lonely
// squares follow from the two). This thread walks the steps above
// the split depth on the assumption that each subtree fails (most do) and
// hands the subtrees out in order; the helpers and this thread work them;
// this thread then takes their results strictly in order: it adds up the
// counters, makes the form calls ("indice max", time) in the order a single
// walk makes them, and keeps, for every field, the value of the latest write.
// The first subtree that reaches the target ends the run; what was walked or
// worked beyond it on the assumption is thrown away, and the walk above the
// split depth is made again up to that subtree so that the board is exactly
// what a single walk leaves. With an attempt limit, the subtree (or the stretch
// above the split depth) in which the limit falls is walked again on this
// thread from the state a single walk has just before it, with the attempts
// that are left, and the run ends there.
//
// A run is first walked alone for a while (SearchSharing::alone_for): most
// runs end before the helpers would pay.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "search/plain_walk.h"

namespace pdc {

class Progress;
struct SearchSharing;

class SearchPool {
public:
    // Starts a helper thread of the pool: runs body on a new thread, or
    // throws as std::thread does when the thread cannot be started.
    using StartThread = std::thread (*)(std::function<void()> body, unsigned id);

    // helpers: threads started besides the calling one. A thread that cannot
    // be started leaves the pool with the helpers started before it.
    explicit SearchPool(unsigned helpers, StartThread start = &start_thread);
    ~SearchPool();
    SearchPool(const SearchPool&) = delete;
    SearchPool& operator=(const SearchPool&) = delete;

    unsigned helpers() const { return static_cast<unsigned>(threads_.size()); }

    // Runs w on as plain::walk (detect::walk when detect) would, with the
    // rows numbered when numbered is not null, and with the same form calls
    // through progress.
    plain::Stop run(plain::Walk& w, Progress& progress, int target, std::uint64_t max_attempts,
                    const SearchSharing& sharing, bool detect, const plain::NumberedRows* numbered);

private:
    struct Slot;
    template <bool Detect, class Rows>
    struct Skeleton;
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

    static std::thread start_thread(std::function<void()> body, unsigned id);
    void stop_helpers();

    template <bool Detect, class Rows>
    plain::Stop run_as(plain::Walk& w, Progress& progress, int target, std::uint64_t max_attempts,
                       const SearchSharing& sharing, const Rows& rows);
    template <bool Detect, class Rows>
    void work_as(Slot& s, plain::Walk& scratch, std::uint64_t seq, const Rows& rows);

    Slot& slot(std::uint64_t seq);
    void helper_loop(unsigned id);
    // Claims the next piece of work, if one is ready, and works it.
    bool work_once(plain::Walk& scratch);
    void work(std::uint64_t seq, Slot& s, plain::Walk& scratch);
    // Tells the sleeping helpers that there is new work or that the run ends.
    void wake_helpers();

    std::vector<std::thread> threads_;
    std::unique_ptr<Scratch[]> scratch_;  // one per thread, this thread's last
    std::size_t window_ = 0;              // pieces of work handed out ahead
    std::unique_ptr<Slot[]> slots_;

    // Between runs the helpers sleep on wake_; during one, on news_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t generation_ = 0;  // one more at each run
    bool quit_ = false;
    std::atomic<bool> active_{false};
    Hot<unsigned> idle_{};  // helpers out of the current run
    Hot<std::uint64_t> produced_{};
    Hot<std::uint64_t> next_claim_{};
    Hot<std::uint64_t> cancel_from_{};
    Hot<std::uint32_t> news_{};  // one more at each piece of work and at the end

    // Fixed for one run, written before the helpers are woken.
    int target_ = 0;
    int split_ = 0;
    bool detect_ = false;
    const plain::NumberedRows* numbered_ = nullptr;
};

}  // namespace pdc
