#pragma once
// The companion command as a function: arguments in, text out, exit status
// back. main() only forwards to it, so the tests run it in-process too.

#include <ostream>
#include <string>
#include <vector>

namespace pdc::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFile = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitLimit = 3;

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pdc::cli
