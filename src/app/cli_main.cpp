// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/messages/messages.h"
#include "cli/process/fd_stream.h"
#include "cli/process/interrupt.h"
#include "cli/run/cli_run.h"

namespace {
// A standard stream that the command was started without: /dev/null takes its
// number, so that no file the command opens later gets it, and the stream
// fails as a closed one (EBADF) on its first use. 0 when the stream is open.
int keep_closed(int fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return 0;
    const int taken = ::open("/dev/null", O_RDWR);
    if (taken >= 0 && taken != fd) ::close(taken);
    return EBADF;
}
}  // namespace

int main(int argc, char** argv) {
    // In order: each open takes the lowest free number.
    const int in_closed = keep_closed(STDIN_FILENO);
    const int out_closed = keep_closed(STDOUT_FILENO);
    const int err_closed = keep_closed(STDERR_FILENO);
    // Messages follow the user's locale; numbers and everything else the
    // command prints stay as in the C locale.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    pdc::cli::bind_messages();
    pdc::cli::FdInBuf in_buf(STDIN_FILENO, in_closed);
    pdc::cli::FdOutBuf out_buf(STDOUT_FILENO, out_closed);
    pdc::cli::FdOutBuf err_buf(STDERR_FILENO, err_closed);
    std::istream in(&in_buf);
    std::ostream out(&out_buf);
    std::ostream err(&err_buf);
    err.setf(std::ios::unitbuf);  // messages go out as they are written
    std::vector<std::string> args(argv + 1, argv + argc);
    // A file written past the size limit, or a pipe that nobody reads, fails
    // with its cause instead of ending the process on SIGXFSZ or SIGPIPE.
    pdc::cli::ignore_write_signals();
    pdc::cli::Console console;
    console.terminal = isatty(STDERR_FILENO) == 1;
    console.terminal_fd = console.terminal ? STDERR_FILENO : -1;
    console.input_terminal = isatty(STDIN_FILENO) == 1;
    console.catch_signals = true;
    const int status = pdc::cli::run(args, in, out, err, console);
    out.flush();
    err.flush();
    return status;
}
