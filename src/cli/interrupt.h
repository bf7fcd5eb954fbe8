// SPDX-License-Identifier: MIT
#pragma once
// SigintStop: while it lives, a Ctrl-C (SIGINT) no longer ends the process
// but raises a flag that the run looks at on its next time tick, so that the
// command can still report what the run reached. The handler only stores to
// a lock-free atomic, and the action falls back to the default as the
// handler starts (SA_RESETHAND): a second Ctrl-C ends the process at once.
// The action in place before comes back when the guard goes.

#include <signal.h>

#include <atomic>

namespace pdc::cli {

class SigintStop {
public:
    SigintStop();
    ~SigintStop();
    SigintStop(const SigintStop&) = delete;
    SigintStop& operator=(const SigintStop&) = delete;

    // True once a SIGINT came while the guard lived.
    const std::atomic<bool>& flag() const;

private:
    struct sigaction previous_ {};
    bool installed_ = false;
};

}  // namespace pdc::cli
