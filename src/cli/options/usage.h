// SPDX-License-Identifier: MIT
#pragma once
// The text of --help, and a usage error in words: both read the options of
// cli/options/cli_options.h and the catalogue of cli/messages.

#include <string>
#include <string_view>

#include "cli/options/cli_options.h"

namespace pdc::cli {

// The text of --help of the given program.
std::string usage(Program program = Program::Cli);
// A usage error, ending with the pointer to the --help of the program.
std::string usage_message(const UsageError& e, Program program);

}  // namespace pdc::cli
