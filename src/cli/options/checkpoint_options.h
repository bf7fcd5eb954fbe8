// SPDX-License-Identifier: MIT
#pragma once
// The options of a run kept in a checkpoint and gone on with later:
// --checkpoint FILE, --checkpoint-every SECONDS and --resume FILE, checked
// against the rest once all are read.

#include <optional>

#include "cli/options/cli_options.h"

namespace pdc::cli {

// What is wrong with how they go with the other options: --resume takes only
// the options that do not change the run (the rest comes from the file),
// --checkpoint-every needs a file to write.
std::optional<UsageError> checkpoint_options_fault(const Options& o);

}  // namespace pdc::cli
