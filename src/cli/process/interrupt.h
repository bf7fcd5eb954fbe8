// SPDX-License-Identifier: MIT
#pragma once
// StopSignals: while it lives, Ctrl-C (SIGINT), SIGTERM and SIGHUP no longer
// end the process but raise a flag that a run looks at on its next time
// tick, so that the command can still report, checkpoint and save what the
// run reached, and finish a file it is writing rather than leave half of it.
//
// Signals that come together are one: timeout(1) signals the command and
// then its process group, a terminal's Ctrl-C reaches every process of the
// job, so two may arrive within microseconds. Only a signal that comes a
// second or more after the first ends the process at once, with the
// signal's own default action (the user insists while the run winds down).
//
// A signal the process was started with ignored (SIG_IGN: a background job
// of a script, the ranks that mpirun shelters) stays ignored. The handler
// only reads the monotonic clock and stores to lock-free atomics. The
// actions in place before come back when the guard goes.

#include <signal.h>

#include <array>
#include <atomic>
#include <string_view>

#include "cli/messages/messages.h"

namespace pdc::cli {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // True once one of the signals came while the guard lived.
    const std::atomic<bool>& flag() const;
    // The first signal that came (SIGINT, SIGTERM or SIGHUP); 0 while none has.
    int signal() const;
    // Raises the flag as a signal does, from any thread, with no signal to
    // tell: the run stops at its next time tick and reports, and whoever
    // stopped it says why (parcours-mpi on a lost rank). A guard made
    // afterwards starts with the flag down.
    static void stop();

    // The signals a run stops on, in the order of their numbers.
    static constexpr std::array<int, 3> kSignals = {SIGHUP, SIGINT, SIGTERM};
    // How long after the first a signal still counts as the same one.
    static constexpr long long kSameSignalNanoseconds = 1'000'000'000;

private:
    std::array<struct sigaction, kSignals.size()> previous_{};
    std::array<bool, kSignals.size()> installed_{};
};

// The exit status of a command a signal stopped, as a shell reports it:
// 129 for SIGHUP, 130 for SIGINT, 143 for SIGTERM.
constexpr int exit_status_of(int signal) {
    return 128 + signal;
}

// A call that a signal ended: says so, last, after the report and whatever
// failed, and gives the signal's exit status, which the call ends with.
int end_on_signal(const Diagnostics& said, int signal, std::string_view message);

// A failed write no longer ends the process: past the file size limit
// (SIGXFSZ) it fails with EFBIG, to a pipe that nobody reads (SIGPIPE) with
// EPIPE, so that a save can remove its temporary file, the outputs that do
// not go through the pipe are written whole, and the failure is told with
// its cause. For the whole process: StartUp calls it once.
void ignore_write_signals();

}  // namespace pdc::cli
