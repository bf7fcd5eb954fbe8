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

// What is wrong with a command line; usage_message (cli/messages.h) words it.
enum class UsageFault : std::uint8_t {
    UnknownArgument,     // argument: not an option of the command
    UnexpectedArgument,  // argument: one after "--"
    TakesNoValue,        // option: a switch given "=value"
    NeedsValue,          // option: the last argument, with nothing after it
    BadSquare,           // option, value
    BadSwitch,           // option, value: neither on nor off
    BadAttempts,         // option, value
    BadThreads,          // option, value
    EmptyFileName,       // option
    TargetNotUtf8,       // option, value
    TargetTooLong,       // option, value: longer than a tour file's objective
    OpenWithSave,        //
    OpenWithSearch,      // option: the first option of a search given with --open
    GradientWithoutSvg,  //
    BothOnStdout,        // option, other: two outputs on standard output
    InputIsTerminal,     // "--open -" while standard input is a terminal
};

struct UsageError {
    UsageFault fault = UsageFault::UnknownArgument;
    std::string option;  // the argument or the option at fault
    std::string value;   // the value it was given
    std::string other;   // the option it clashes with

    bool operator==(const UsageError&) const = default;
};

// The options, or what is wrong with them (the first fault found).
Result<Options, UsageError> parse(const std::vector<std::string>& args);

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
