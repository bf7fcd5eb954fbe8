// SPDX-License-Identifier: MIT
#include "search/helper_threads.h"

#include <system_error>
#include <utility>

namespace pdc {

std::thread HelperThreads::start_thread(std::function<void()> body, unsigned) {
    return std::thread(std::move(body));
}

HelperThreads::HelperThreads(unsigned count, StartThread start) {
    // With the room reserved, push_back cannot fail to allocate while it holds a running thread,
    // whose destruction unjoined would terminate the program.
    threads_.reserve(count);
    for (unsigned id = 0; id < count; ++id) {
        try {
            threads_.push_back(start([this, id] { loop(id); }, id));
        } catch (const std::system_error&) {
            // The system gives no more threads: the search runs with those it
            // has (its results do not depend on how many).
            break;
        } catch (...) {
            // The threads started must not outlive the members they use.
            stop();
            // The destructor does not run when a constructor throws, hence the stop before this.
            throw;
        }
    }
}

HelperThreads::~HelperThreads() {
    stop();
}

void HelperThreads::stop() {
    {
        // Set under the mutex, or a helper between its test and its sleep could miss the wake-up.
        // One still inside help sees quit_ only after returning, so join waits for that.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void HelperThreads::begin(Work& work) {
    {
        std::lock_guard lock(mutex_);
        // The previous run's helpers must all be out by now, or a late one would count towards
        // this run.
        out_.store(0, std::memory_order_relaxed);
        work_ = &work;
        ++generation_;
    }
    wake_.notify_all();
}

void HelperThreads::wait_until_out() {
    const unsigned all = count();
    // The acquire load pairs with the helpers' increments, so their writes are visible on return.
    // With no helpers it returns at once.
    for (unsigned out = out_.load(std::memory_order_acquire); out != all;
         out = out_.load(std::memory_order_acquire))
        out_.wait(out, std::memory_order_acquire);
}

void HelperThreads::loop(unsigned id) {
    // Differs from generation_ once per run, so a helper enters each run's work only once.
    std::uint64_t seen = 0;
    for (;;) {
        Work* work = nullptr;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
            if (quit_) return;
            seen = generation_;
            work = work_;
        }
        work->help(id);
        out_.fetch_add(1, std::memory_order_acq_rel);
        out_.notify_all();
    }
}

}  // namespace pdc
