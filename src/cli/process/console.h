// SPDX-License-Identifier: MIT
#pragma once
// What the process gives the command: its exit statuses, and what main()
// knows of the process it runs in (terminals, signals, the clock, what shares
// a long run out), handed down to every part of a run.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/options/cli_options.h"
#include "cli/options/same_file.h"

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
    // The program that runs: the options it knows, its --help, and the name
    // its messages begin with.
    Program program = Program::Cli;
    // The file standard output goes to, which no other output may name;
    // none: not known (a test's stream).
    std::optional<OpenFile> standard_output;
    // Standard error is a terminal: a run draws its progress line there,
    // unless --quiet.
    bool terminal = false;
    // Standard input is a terminal: "--open -" is refused rather than left
    // waiting for a tour file that no one can type.
    bool input_terminal = false;
    // The terminal standard error is, whose width the progress line fits
    // (read at the start and on SIGWINCH); -1: none known.
    int terminal_fd = -1;
    // Where the progress line is drawn when the terminal is not standard
    // error itself (an MPI launcher's terminal, standard error being the pipe
    // it forwards); null: the run's standard error.
    std::ostream* terminal_stream = nullptr;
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

}  // namespace pdc::cli
