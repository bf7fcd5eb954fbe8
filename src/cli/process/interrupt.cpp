// SPDX-License-Identifier: MIT
#include "cli/process/interrupt.h"

#include <time.h>

#include <cerrno>
#include <cstdint>

namespace pdc::cli {

namespace {
// One record for the process, as there is one action per signal. The first
// signal's time is set first, by one compare-and-swap, so that a second
// signal handled at the same moment on another thread never sees a signal
// without its time.
std::atomic<std::int64_t> g_first_at{0};  // monotonic nanoseconds; 0: none yet
std::atomic<int> g_signal{0};
std::atomic<bool> g_stop{false};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "stored from a signal handler");
static_assert(std::atomic<int>::is_always_lock_free, "stored from a signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "stored from a signal handler");

std::int64_t monotonic_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);  // async-signal-safe
    const std::int64_t ns = std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
    return ns > 0 ? ns : 1;
}

void on_stop_signal(int sig) {
    const int saved_errno = errno;
    const std::int64_t now = monotonic_now();
    std::int64_t first = 0;
    if (g_first_at.compare_exchange_strong(first, now)) {
        g_signal.store(sig);
        g_stop.store(true);
    } else if (now - first >= StopSignals::kSameSignalNanoseconds) {
        // Asked again, well after the first: the default action, at once.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(sig, &fallback, nullptr);
        sigset_t self{};
        sigemptyset(&self);
        sigaddset(&self, sig);
        pthread_sigmask(SIG_UNBLOCK, &self, nullptr);
        raise(sig);
    }
    errno = saved_errno;
}
}  // namespace

StopSignals::StopSignals() {
    g_first_at.store(0);
    g_signal.store(0);
    g_stop.store(false);
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (const int sig : kSignals) sigaddset(&action.sa_mask, sig);
    action.sa_flags = SA_RESTART;
    for (std::size_t k = 0; k < kSignals.size(); ++k) {
        struct sigaction current {};
        if (sigaction(kSignals[k], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        installed_[k] = sigaction(kSignals[k], &action, &previous_[k]) == 0;
    }
}

StopSignals::~StopSignals() {
    for (std::size_t k = 0; k < kSignals.size(); ++k)
        if (installed_[k]) sigaction(kSignals[k], &previous_[k], nullptr);
}

const std::atomic<bool>& StopSignals::flag() const {
    return g_stop;
}

void StopSignals::stop() {
    g_stop.store(true);
}

int StopSignals::signal() const {
    return g_signal.load();
}

int end_on_signal(const Diagnostics& said, int signal, std::string_view message) {
    said.say(message);
    return exit_status_of(signal);
}

void ignore_write_signals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
    sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace pdc::cli
