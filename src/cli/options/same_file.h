// SPDX-License-Identifier: MIT
#pragma once
// Two names for one file on a command line: --save X --svg X would leave
// the picture where the tour was meant to be, --open X --svg X would
// overwrite the tour being read, and --json --save X > X would lose the
// report under the tour. Refused before anything runs.

#include <sys/types.h>

#include <optional>

#include "cli/options/cli_options.h"

namespace pdc::cli {

// The file a standard stream is open on, as main() finds it.
struct OpenFile {
    dev_t device = 0;
    ino_t inode = 0;
    // A character device (a terminal, /dev/null) keeps nothing that one
    // write could lose under another: it is never the same file as an
    // output.
    bool character_device = false;
};

// What fd is open on; none when it is closed.
std::optional<OpenFile> open_file_of(int fd);

// Two outputs (--save, --svg, --checkpoint, --heatmap) that name the same
// file, an output that names the file an input reads (--open, --resume), or
// one of them that is the file standard output goes to. The same file: the
// same device and inode when it exists (through symbolic links, as a save
// follows them, so /dev/stdout too), else the same real folder and name. "-"
// is a standard stream, not a file.
std::optional<UsageError> same_file_fault(const Options& o,
                                          const std::optional<OpenFile>& standard_output);

}  // namespace pdc::cli
