// SPDX-License-Identifier: MIT
#pragma once
// HelperThreads: the threads that a shared search starts besides the one
// that calls it, started once and kept for run after run. Between two runs
// they sleep; a run wakes each of them into its work and, before it returns,
// waits until every one of them has come out of it, so that nothing of a run
// goes on after it. What the helpers do during a run is the run's business
// (HelperThreads::Work); this class only starts, wakes, counts and stops them.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pdc {

class HelperThreads {
public:
    // Starts a helper thread: runs body on a new thread, or throws as
    // std::thread does when the thread cannot be started.
    using StartThread = std::thread (*)(std::function<void()> body, unsigned id);

    // What the helpers do during one run: help(id) is called once on each
    // helper and returns when the run needs it no more.
    class Work {
    public:
        virtual void help(unsigned id) = 0;

    protected:
        ~Work() = default;
    };

    // Starts up to count threads. A thread that the system refuses leaves
    // the helpers started before it; any other failure stops them and throws.
    explicit HelperThreads(unsigned count, StartThread start = &start_thread);
    ~HelperThreads();
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

    unsigned count() const { return static_cast<unsigned>(threads_.size()); }

    // Wakes every helper into work.help.
    void begin(Work& work);
    // Waits until every helper has returned from work.help (the run has told
    // its work to end).
    void wait_until_out();

    static std::thread start_thread(std::function<void()> body, unsigned id);

private:
    void loop(unsigned id);
    void stop();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t generation_ = 0;  // one more at each run
    Work* work_ = nullptr;
    bool quit_ = false;
    // Helpers out of the current run, alone on its cache line.
    alignas(64) std::atomic<unsigned> out_{0};
};

}  // namespace pdc
