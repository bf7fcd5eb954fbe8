#pragma once
// Command-line parsing of the companion command, kept apart from main so that
// the tests can check every usage error without starting a process.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pdc::cli {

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
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

ParseResult parse(const std::vector<std::string>& args);

// "a1".."h8" in either case, or a number 0..63.
std::optional<int> parse_square(const std::string& text);
std::string square_name(int n);

std::string usage();

}  // namespace pdc::cli
