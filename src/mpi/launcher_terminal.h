// SPDX-License-Identifier: MIT
#pragma once
// LauncherTerminal: the terminal mpirun's own standard error is on, where
// rank 0 draws its progress line. Under mpirun a rank's standard error is a
// pipe that mpirun reads and writes out again, so the rank cannot tell from
// it whether the user watches a terminal. When the parent process holds the
// other end of that pipe (it forwards what this process writes there) and
// its own standard error is a terminal this process may write to, that
// terminal is opened for the line alone: the report and the messages still
// go through the pipe, in the order they were written. A rank on another
// host than mpirun has a daemon for its parent, whose standard error is no
// terminal: it finds none. A process that no launcher started (a program
// run by another that reads its standard error) looks for none.

#include <functional>
#include <optional>
#include <ostream>

#include "cli/process/fd_stream.h"

namespace pdc::mpi {

class LauncherTerminal {
public:
    // Looks for the terminal when launched; none when standard error is no
    // pipe of the parent's, or the parent's standard error is no terminal.
    explicit LauncherTerminal(bool launched);
    ~LauncherTerminal();
    LauncherTerminal(const LauncherTerminal&) = delete;
    LauncherTerminal& operator=(const LauncherTerminal&) = delete;

    // The terminal, opened for writing; -1: none.
    int fd() const { return fd_; }
    // A stream on it; null: none.
    std::ostream* stream() { return out_ ? &*out_ : nullptr; }

private:
    int fd_ = -1;
    std::optional<cli::FdOutBuf> buf_;
    std::optional<std::ostream> out_;
};

// Whether an MPI launcher started this process, as the variables it sets
// for its ranks say (Open MPI's mpirun, a PMIx or a PMI launcher), read from
// env before MPI starts, which may set some of them for a process alone.
bool started_by_launcher(const std::function<const char*(const char*)>& env);

}  // namespace pdc::mpi
