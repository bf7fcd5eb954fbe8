// SPDX-License-Identifier: MIT
#pragma once
// Two names for one file on a command line: --save X --svg X would leave
// the picture where the tour was meant to be, --open X --svg X would
// overwrite the tour being read. Refused before anything runs.

#include <optional>

#include "cli/options/cli_options.h"

namespace pdc::cli {

// Two outputs (--save, --svg, --checkpoint, --heatmap) that name the same file, or an
// output that names the file an input reads (--open, --resume). The same
// file: the same device and inode when it exists (through symbolic links,
// as a save follows them), else the same real folder and name. "-" is a
// standard stream, not a file.
std::optional<UsageError> same_file_fault(const Options& o);

}  // namespace pdc::cli
