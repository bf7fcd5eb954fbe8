// SPDX-License-Identifier: MIT
#pragma once
// The companion command run in-process, as the tests of its outputs call it.

#include <sstream>
#include <string>
#include <vector>

#include "cli/run/cli_run.h"

namespace cli_test {

struct Outcome {
    int status;
    std::string out, err;
};

// The command with nothing on standard input.
inline Outcome call(const std::vector<std::string>& args, const pdc::cli::Console& console = {}) {
    std::istringstream in;
    std::ostringstream out, err;
    const int status = pdc::cli::run(args, in, out, err, console);
    return {status, out.str(), err.str()};
}

// The JSON without its two time members, which differ from run to run.
inline std::string without_time(std::string json) {
    for (const char* key : {"\"temps\":", "\"seconds\":"}) {
        const auto at = json.find(key);
        if (at != std::string::npos) json.erase(at, json.find(',', at) + 1 - at);
    }
    return json;
}

}  // namespace cli_test
