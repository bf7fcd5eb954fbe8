// SPDX-License-Identifier: MIT
#pragma once
// Command-line parsing of the companion command, kept apart from main so that
// the tests can check every usage error without starting a process.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "form/result.h"

namespace pdc::cli {

// The file name that stands for standard input (--open) or output (--save,
// --svg).
inline constexpr const char* kStdStream = "-";

struct Options {
    int start = 0;  // square number 0..63
    std::string target = "55";
    bool detection = true;
    bool ordering = true;
    std::optional<std::int64_t> max_attempts;
    std::optional<unsigned> threads;  // none: default_search_threads()
    bool json = false;
    bool help = false;
    bool version = false;
    std::optional<std::string> save;
    std::optional<std::string> open;
    std::optional<std::string> svg;
    bool gradient = false;
    bool quiet = false;  // no progress line, even on a terminal
};

// The options, or a one-line message (in the user's language) that names
// the argument at fault.
Result<Options> parse(const std::vector<std::string>& args);

// "a1".."h8" in either case, or a number 0..63.
std::optional<int> parse_square(const std::string& text);
std::string square_name(int n);

// The largest attempt limit: counts are 64-bit floats, exact up to 2^53.
inline constexpr std::int64_t kMaxAttemptLimit = std::int64_t{1} << 53;
// A whole number 0..kMaxAttemptLimit written in digits ("50000000000") or
// with a decimal exponent ("5e10", "1.5e3"); anything else gives nothing.
std::optional<std::int64_t> parse_attempts(const std::string& text);

std::string usage();

}  // namespace pdc::cli
