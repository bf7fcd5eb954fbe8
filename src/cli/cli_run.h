// SPDX-License-Identifier: MIT
#pragma once
// The companion command as a function: arguments in, text out, exit status
// back. main() only forwards to it, so the tests run it in-process too.

#include <atomic>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace pdc {
class SharedSearch;
}

namespace pdc::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFile = 1;  // a file or a stream could not be read or written
inline constexpr int kExitUsage = 2;
inline constexpr int kExitLimit = 3;
// Stopped by a signal, as a shell reports it: 128 + the signal's number.
inline constexpr int kExitHangUp = 129;       // SIGHUP
inline constexpr int kExitInterrupted = 130;  // SIGINT, a Ctrl-C
inline constexpr int kExitTerminated = 143;   // SIGTERM

// What main() knows of the process the command runs in.
struct Console {
    // Standard error is a terminal: a run draws its progress line there,
    // unless --quiet.
    bool terminal = false;
    // Standard input is a terminal: "--open -" is refused rather than left
    // waiting for a tour file that no one can type.
    bool input_terminal = false;
    // The terminal standard error is, whose width the progress line fits
    // (read at the start and on SIGWINCH); -1: none known.
    int terminal_fd = -1;
    // A Ctrl-C (SIGINT), SIGTERM or SIGHUP stops a run at its next time tick
    // instead of ending the process, and waits for a file being written;
    // the handlers are in place while the command runs (StopSignals).
    bool catch_signals = false;
    // Without catch_signals: a run stops at the first time tick that finds
    // this true, as on a Ctrl-C.
    const std::atomic<bool>* interrupt = nullptr;
    // A steady clock in seconds, for the run's elapsed time, its progress
    // line and its checkpoints; empty: std::chrono::steady_clock.
    std::function<double()> clock;
    // What shares a long run out, given the threads asked for (--threads, or
    // 0 for the default): the ranks of an MPI job for parcours-mpi. Empty:
    // the helper threads of this process.
    std::function<std::unique_ptr<SharedSearch>(unsigned threads)> shared_search;
};

// in is read only for "--open -"; out is flushed and checked before the
// status is returned, and so is err when the report went there.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, const Console& console);
// The same in no terminal, with Ctrl-C left as it is.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);
// The same with nothing on standard input.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pdc::cli
