// SPDX-License-Identifier: MIT
#pragma once
// The companion command as a function: arguments in, text out, exit status
// back. main() only forwards to it, so the tests run it in-process too.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/process/console.h"

namespace pdc::cli {

// in is read only for "--open -"; out is flushed and checked before the
// status is returned, and so is err when the report went there.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, const Console& console);
// The same in no terminal, with Ctrl-C left as it is.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);
// The same with nothing on standard input.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pdc::cli
