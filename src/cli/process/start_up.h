// SPDX-License-Identifier: MIT
#pragma once
// StartUp: what the main() of each command program (parcours-cli,
// parcours-mpi) does before the command runs, made in one place so that the
// two fail alike.
//
// A standard stream the process was started without keeps its number taken
// by /dev/null, so that no file opened later gets it, and fails as a closed
// one on first use. All three are wrapped (FdInBuf, FdOutBuf) so that a
// failed read or write keeps its errno: a full disk, a pipe that nothing
// reads and a closed stream are told by their cause. The messages follow the
// user's locale and its catalogue, everything else the command prints stays
// in the C locale. SIGXFSZ and SIGPIPE no longer end the process: a file
// written past the size limit and a pipe that nobody reads fail with their
// cause instead, and the outputs that do not go there are still written.

#include <istream>
#include <ostream>
#include <string_view>

#include "cli/messages/messages.h"
#include "cli/process/console.h"
#include "cli/process/fd_stream.h"

namespace pdc::cli {

class StartUp {
public:
    // program: the program that runs, whose name its messages begin with.
    explicit StartUp(Program program);
    ~StartUp();
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    std::istream& in() { return in_; }
    std::ostream& out() { return out_; }
    std::ostream& err() { return err_; }
    // The process as the command sees it: the program's name, which of its
    // streams are terminals, and the stop signals caught.
    Console console() const;
    // The voice of the program before the command runs.
    Diagnostics diagnostics() { return {program_name(program_), err_}; }
    // Sends out what standard output and error still hold.
    void flush();

private:
    // The errno each standard stream fails with from the start: EBADF for
    // one the process was started without, else 0.
    struct Closed {
        Closed();
        int in = 0;
        int out = 0;
        int err = 0;
    };

    Program program_;
    Closed closed_;
    FdInBuf in_buf_;
    FdOutBuf out_buf_;
    FdOutBuf err_buf_;
    std::istream in_;
    std::ostream out_;
    std::ostream err_;
};

}  // namespace pdc::cli
