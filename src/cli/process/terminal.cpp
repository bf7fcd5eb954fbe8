// SPDX-License-Identifier: MIT
#include "cli/process/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>

namespace pdc::cli {

namespace {
std::atomic<bool> g_resized{false};
static_assert(std::atomic<bool>::is_always_lock_free, "stored from a signal handler");

void on_resize(int) {
    g_resized.store(true, std::memory_order_relaxed);
}
}  // namespace

std::size_t terminal_columns(int fd) {
    winsize size{};
    if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

// tcgetpgrp gives -1 when fd is not the process's controlling terminal; no process group equals
// that, so the answer is false and TerminalWidth reads the width at every call.
bool resizes_signalled(int fd) {
    return ::tcgetpgrp(fd) == ::getpgrp();
}

WindowSizeWatch::WindowSizeWatch() {
    // Lowered before the handler is in place, so that a resize signalled right after sigaction is
    // kept.
    g_resized.store(false, std::memory_order_relaxed);
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed_ = sigaction(SIGWINCH, &action, &previous_) == 0;
}

WindowSizeWatch::~WindowSizeWatch() {
    if (installed_) sigaction(SIGWINCH, &previous_, nullptr);
}

bool WindowSizeWatch::changed() {
    // Reads and lowers the flag in one step; a resize arriving between a separate load and store
    // would be lost.
    return g_resized.exchange(false, std::memory_order_relaxed);
}

}  // namespace pdc::cli
