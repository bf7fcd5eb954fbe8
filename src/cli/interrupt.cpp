// SPDX-License-Identifier: MIT
#include "cli/interrupt.h"

namespace pdc::cli {

namespace {
// One flag for the process, as there is one SIGINT action.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "stored from a signal handler");

void on_sigint(int) {
    g_interrupted.store(true, std::memory_order_relaxed);
}
}  // namespace

SigintStop::SigintStop() {
    g_interrupted.store(false, std::memory_order_relaxed);
    struct sigaction action {};
    action.sa_handler = on_sigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    installed_ = sigaction(SIGINT, &action, &previous_) == 0;
}

SigintStop::~SigintStop() {
    if (installed_) sigaction(SIGINT, &previous_, nullptr);
}

const std::atomic<bool>& SigintStop::flag() const {
    return g_interrupted;
}

}  // namespace pdc::cli
