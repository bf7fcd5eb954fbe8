// SPDX-License-Identifier: MIT
#include "cli/process/start_up.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>

#include "cli/process/interrupt.h"

namespace pdc::cli {

namespace {
// A standard stream that the process was started without: /dev/null takes
// its number and EBADF is given back; 0 when the stream is open.
int keep_closed(int fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return 0;
    const int taken = ::open("/dev/null", O_RDWR);
    if (taken >= 0 && taken != fd) ::close(taken);
    return EBADF;
}
}  // namespace

// In order: each open takes the lowest free number.
StartUp::Closed::Closed()
    : in(keep_closed(STDIN_FILENO)),
      out(keep_closed(STDOUT_FILENO)),
      err(keep_closed(STDERR_FILENO)) {}

StartUp::StartUp(Program program)
    : program_(program),
      in_buf_(STDIN_FILENO, closed_.in),
      out_buf_(STDOUT_FILENO, closed_.out),
      err_buf_(STDERR_FILENO, closed_.err),
      in_(&in_buf_),
      out_(&out_buf_),
      err_(&err_buf_) {
    err_.setf(std::ios::unitbuf);  // messages go out as they are written
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    bind_messages();
    ignore_write_signals();
}

StartUp::~StartUp() {
    flush();
}

Console StartUp::console() const {
    Console console;
    console.program = program_;
    console.terminal = isatty(STDERR_FILENO) == 1;
    console.terminal_fd = console.terminal ? STDERR_FILENO : -1;
    console.input_terminal = isatty(STDIN_FILENO) == 1;
    console.standard_output = open_file_of(STDOUT_FILENO);
    console.catch_signals = true;
    return console;
}

void StartUp::flush() {
    out_.flush();
    err_.flush();
}

}  // namespace pdc::cli
