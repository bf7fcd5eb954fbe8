// SPDX-License-Identifier: MIT
#pragma once
// The width of the terminal the progress line is drawn on: read from the
// terminal at the start of a run and again after each SIGWINCH, which the
// terminal sends when its window is resized. The handler only raises a flag;
// the run's next time tick reads the new width.

#include <signal.h>

#include <cstddef>

namespace pdc::cli {

// The columns of the terminal on fd; 0 when fd is no terminal or does not
// say (a pseudo-terminal nobody sized).
std::size_t terminal_columns(int fd);

// Whether a resize of the terminal on fd reaches this process as SIGWINCH:
// the terminal sends it to its foreground process group alone, which a
// process started by another (an MPI launcher's rank) or in the background
// is not part of.
bool resizes_signalled(int fd);

class WindowSizeWatch {
public:
    WindowSizeWatch();
    ~WindowSizeWatch();
    WindowSizeWatch(const WindowSizeWatch&) = delete;
    WindowSizeWatch& operator=(const WindowSizeWatch&) = delete;

    // True once per resize: whether the window changed since the last call.
    bool changed();

private:
    struct sigaction previous_ {};
    bool installed_ = false;
};

// The width of the terminal on fd, read at the start and again after each
// resize while it lives; read at every call while no SIGWINCH would say.
class TerminalWidth {
public:
    explicit TerminalWidth(int fd) : fd_(fd), columns_(terminal_columns(fd)) {}

    std::size_t columns() {
        if (resized_.changed() || !resizes_signalled(fd_)) columns_ = terminal_columns(fd_);
        return columns_;
    }

private:
    int fd_;
    WindowSizeWatch resized_;
    std::size_t columns_;
};

}  // namespace pdc::cli
