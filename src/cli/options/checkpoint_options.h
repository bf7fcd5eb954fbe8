// SPDX-License-Identifier: MIT
#pragma once
// The options of a run kept in a checkpoint and gone on with later:
// --checkpoint FILE, --checkpoint-every SECONDS and --resume FILE, read as
// parse() meets them and checked against the rest once all are read.

#include <optional>
#include <string>

#include "cli/options/cli_options.h"

namespace pdc::cli {

bool is_checkpoint_option(const std::string& option);

// Takes the value of one of them into o; what is wrong with the value, if
// anything.
std::optional<UsageError> take_checkpoint_option(Options& o, const std::string& option,
                                                 const std::string& value);

// What is wrong with how they go with the other options: --resume takes only
// the options that do not change the run (the rest comes from the file),
// --checkpoint-every needs a file to write.
std::optional<UsageError> checkpoint_options_fault(const Options& o);

}  // namespace pdc::cli
