// SPDX-License-Identifier: MIT
#pragma once
// The companion command as a function: arguments in, text out, exit status
// back. main() only forwards to it, so the tests run it in-process too.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace pdc::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFile = 1;  // a file or a stream could not be read or written
inline constexpr int kExitUsage = 2;
inline constexpr int kExitLimit = 3;

// in is read only for "--open -"; out is flushed and checked before the
// status is returned.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);
// The same with nothing on standard input.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pdc::cli
