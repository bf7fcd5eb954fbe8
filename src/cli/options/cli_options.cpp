// SPDX-License-Identifier: MIT
#include "cli/options/cli_options.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <utility>

#include "cli/messages/messages.h"
#include "cli/options/checkpoint_options.h"
#include "form/convert.h"
#include "search/thread_count.h"
#include "tourfile/tour_file.h"
#include "tourfile/utf8.h"

namespace pdc::cli {

std::optional<int> parse_square(const std::string& text) {
    if (text.size() == 2 && std::isalpha(static_cast<unsigned char>(text[0]))) {
        const int column = std::tolower(static_cast<unsigned char>(text[0])) - 'a';
        const int row = text[1] - '1';
        if (column >= 0 && column < 8 && row >= 0 && row < 8) return row * 8 + column;
        return std::nullopt;
    }
    if (text.empty() || text.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 63) return std::nullopt;
    return value;
}

std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> items;
    std::size_t from = 0;
    for (std::size_t comma = text.find(','); comma != std::string::npos;
         comma = text.find(',', from)) {
        items.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    items.push_back(text.substr(from));
    return items;
}

std::optional<std::vector<int>> parse_squares(const std::string& text) {
    std::vector<int> squares;
    if (text == "all") {
        for (int n = 0; n < 64; ++n) squares.push_back(n);
        return squares;
    }
    for (const std::string& item : split_list(text)) {
        const auto sq = parse_square(item);
        if (!sq) return std::nullopt;
        squares.push_back(*sq);
    }
    return squares;
}

std::optional<std::int64_t> parse_attempts(const std::string& text) {
    // Worked on the decimal digits, never through a float, so that the value
    // is exact or refused: the number is digits times ten to the power scale.
    std::size_t i = 0;
    std::string digits;
    while (i < text.size() && is_digit(text[i])) digits += text[i++];
    if (digits.empty()) return std::nullopt;
    long scale = 0;
    if (i < text.size() && text[i] == '.') {
        const std::size_t from = ++i;
        while (i < text.size() && is_digit(text[i])) digits += text[i++];
        if (i == from) return std::nullopt;
        scale -= static_cast<long>(i - from);
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool down = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t first = i;
        long exponent = 0;
        for (; i < text.size() && is_digit(text[i]); ++i)
            if (exponent < 1000) exponent = exponent * 10 + (text[i] - '0');
        if (i == first) return std::nullopt;
        scale += down ? -exponent : exponent;
    }
    if (i != text.size()) return std::nullopt;

    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    // The digits that a negative scale leaves after the point must be zeros:
    // 1.5e3 and 1200e-2 are whole, 1.55e1 is not.
    for (; scale < 0 && !digits.empty(); ++scale) {
        if (digits.back() != '0') return std::nullopt;
        digits.pop_back();
    }
    if (digits.empty()) return 0;
    if (static_cast<long>(digits.size()) + scale > 16) return std::nullopt;
    digits.append(static_cast<std::size_t>(scale), '0');
    std::int64_t value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    if (value > kMaxAttemptLimit) return std::nullopt;
    return value;
}

namespace {

// The settings a switch runs: on, off, or both (off, then on).
std::optional<std::vector<bool>> parse_switch(const std::string& v) {
    if (v == "on") return std::vector<bool>{true};
    if (v == "off") return std::vector<bool>{false};
    if (v == "both") return std::vector<bool>{false, true};
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> attempt_limit_given(const std::optional<std::int64_t>& max_attempts) {
    if (!max_attempts) return std::nullopt;
    return static_cast<std::uint64_t>(std::max<std::int64_t>(*max_attempts, 0));
}

std::optional<std::int64_t> parse_count(const std::string& v) {
    if (v.empty() || v.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : v) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

namespace {

bool takes_value(const std::string& option) {
    for (const char* o : {"--start", "--target", "--detection", "--ordering", "--max-attempts",
                          "--threads", "--save", "--open", "--svg", "--heatmap"})
        if (option == o) return true;
    return is_checkpoint_option(option);
}

// Where the file name of --save, --open, --svg or --heatmap goes.
std::optional<std::string>& file_option(Options& o, const std::string& option) {
    if (option == "--save") return o.save;
    if (option == "--open") return o.open;
    if (option == "--svg") return o.svg;
    return o.heatmap;
}

bool to_stdout(const std::optional<std::string>& name) {
    return name && *name == kStdStream;
}

// The target texts of --target, each refused as the run would refuse it.
Result<std::vector<std::string>, UsageError> parse_targets(const std::string& option,
                                                           const std::string& value) {
    std::vector<std::string> targets = split_list(value);
    for (const std::string& t : targets) {
        // The run saves the target as the objective: refused here if no
        // tour file could hold it, before anything runs.
        if (!is_valid_utf8(t)) return fail(UsageError{UsageFault::TargetNotUtf8, option, t, {}});
        if (t.size() > kMaxObjectiveBytes)
            return fail(UsageError{UsageFault::TargetTooLong, option, t, {}});
        if (t.empty() && targets.size() > 1)
            return fail(UsageError{UsageFault::EmptyListItem, option, value, {}});
    }
    return targets;
}

// What a survey allows: --save and --svg are for a single run, and --open
// makes no run. several_runs: the first option given several values, with
// them ("--start all").
std::optional<UsageError> survey_clash(const Options& o, const std::string& several_runs) {
    const std::string survey = !several_runs.empty() ? several_runs
                               : o.csv               ? "--csv"
                               : o.heatmap           ? "--heatmap"
                                                     : "";
    if (!survey.empty() && (o.save || o.svg))
        return UsageError{UsageFault::SingleRunOnly, o.save ? "--save" : "--svg", {}, survey};
    // A checkpoint keeps one run.
    if (!survey.empty() && (o.checkpoint || o.resume))
        return UsageError{
            UsageFault::SingleRunOnly, o.checkpoint ? "--checkpoint" : "--resume", {}, survey};
    if (o.open && !several_runs.empty())
        return UsageError{UsageFault::OpenWithSurvey, several_runs, {}, {}};
    return std::nullopt;
}
}  // namespace

Result<Options, UsageError> parse(const std::vector<std::string>& args, Program program) {
    Options o;
    auto bad = [](UsageFault fault, std::string option = {}, std::string value = {},
                  std::string other = {}) {
        return fail(UsageError{fault, std::move(option), std::move(value), std::move(other)});
    };
    std::string search_option;  // the first option that only a search uses
    // The options that stand for several runs, with their values.
    std::map<std::string, std::string> lists;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (options_ended) return bad(UsageFault::UnexpectedArgument, arg);
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        std::optional<std::string> inline_value;
        if (arg.rfind("--", 0) == 0) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                inline_value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        const bool mpi_option = arg == "--rank-timeout";
        if (mpi_option && program != Program::Mpi) return bad(UsageFault::UnknownArgument, args[i]);
        o.given.push_back(arg);
        if (!mpi_option && !takes_value(arg)) {
            if (inline_value) return bad(UsageFault::TakesNoValue, arg);
            if (arg == "--json")
                o.json = true;
            else if (arg == "--gradient")
                o.gradient = true;
            else if (arg == "--quiet")
                o.quiet = true;
            else if (arg == "--csv")
                o.csv = true;
            else if (arg == "--help" || arg == "-h")
                o.help = true;
            else if (arg == "--version")
                o.version = true;
            else
                return bad(UsageFault::UnknownArgument, args[i]);
            continue;
        }
        std::string value;
        if (inline_value) {
            value = *inline_value;
        } else {
            if (i + 1 >= args.size()) return bad(UsageFault::NeedsValue, arg);
            value = args[++i];
        }
        if (arg != "--save" && arg != "--open" && arg != "--svg" && search_option.empty())
            search_option = arg;
        std::size_t values = 1;
        if (arg == "--start") {
            const auto squares = parse_squares(value);
            if (!squares) return bad(UsageFault::BadSquare, arg, value);
            o.starts = *squares;
            values = squares->size();
        } else if (arg == "--target") {
            auto targets = parse_targets(arg, value);
            if (!targets) return fail(std::move(targets).error());
            o.targets = std::move(targets).value();
            values = o.targets.size();
        } else if (arg == "--detection" || arg == "--ordering") {
            const auto settings = parse_switch(value);
            if (!settings) return bad(UsageFault::BadSwitch, arg, value);
            (arg == "--detection" ? o.detections : o.orderings) = *settings;
            values = settings->size();
        } else if (arg == "--max-attempts") {
            const auto n = parse_attempts(value);
            if (!n) return bad(UsageFault::BadAttempts, arg, value);
            o.max_attempts = *n;
        } else if (arg == "--threads") {
            const auto n = parse_count(value);
            if (!n || *n < 1 || *n > thread_count::kMaxThreads)
                return bad(UsageFault::BadThreads, arg, value);
            o.threads = static_cast<unsigned>(*n);
        } else if (mpi_option) {
            const auto n = parse_count(value);
            if (!n || *n < 1 || *n > kMaxRankTimeout)
                return bad(UsageFault::BadRankTimeout, arg, value);
            o.rank_timeout = *n;
        } else if (is_checkpoint_option(arg)) {
            if (auto fault = take_checkpoint_option(o, arg, value)) return fail(std::move(*fault));
        } else {
            if (value.empty()) return bad(UsageFault::EmptyFileName, arg);
            file_option(o, arg) = value;
        }
        if (values > 1)
            lists[arg] = value;
        else
            lists.erase(arg);
    }
    if (o.csv && search_option.empty()) search_option = "--csv";
    o.start = o.starts.front();
    o.target = o.targets.front();
    o.detection = o.detections.front();
    o.ordering = o.orderings.front();
    std::string several_runs;
    for (const char* list : {"--start", "--target", "--detection", "--ordering"})
        if (several_runs.empty() && lists.count(list)) several_runs = list + (' ' + lists[list]);
    if (const auto clash = survey_clash(o, several_runs)) return fail(*clash);
    if (o.open && o.save) return bad(UsageFault::OpenWithSave);
    if (o.open && !search_option.empty()) return bad(UsageFault::OpenWithSearch, search_option);
    if (auto fault = checkpoint_options_fault(o)) return fail(std::move(*fault));
    if (o.gradient && !o.svg) return bad(UsageFault::GradientWithoutSvg);
    // Standard output carries one thing at a time.
    if (to_stdout(o.save) && to_stdout(o.svg))
        return bad(UsageFault::BothOnStdout, "--save -", {}, "--svg -");
    if (o.json && (to_stdout(o.save) || to_stdout(o.svg)))
        return bad(UsageFault::BothOnStdout, "--json", {},
                   to_stdout(o.save) ? "--save -" : "--svg -");
    if (o.json && o.csv) return bad(UsageFault::BothOnStdout, "--json", {}, "--csv");
    if ((o.json || o.csv) && to_stdout(o.heatmap))
        return bad(UsageFault::BothOnStdout, o.json ? "--json" : "--csv", {}, "--heatmap -");
    return o;
}

}  // namespace pdc::cli
