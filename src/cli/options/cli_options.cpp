// SPDX-License-Identifier: MIT
#include "cli/options/cli_options.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <string_view>
#include <utility>

#include "board/squares.h"
#include "cli/messages/messages.h"
#include "cli/options/checkpoint_options.h"
#include "cli/options/option_table.h"
#include "form/convert.h"
#include "search/thread_count.h"
#include "tourfile/tour_file.h"
#include "tourfile/utf8.h"

namespace pdc::cli {

std::optional<int> parse_square(const std::string& text) {
    if (text.size() == 2 && std::isalpha(static_cast<unsigned char>(text[0]))) {
        const int column = std::tolower(static_cast<unsigned char>(text[0])) - 'a';
        const int row = text[1] - '1';
        if (column >= 0 && column < 8 && row >= 0 && row < 8) return square_at(column, row);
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

std::optional<std::uint64_t> attempt_limit_given(const std::optional<std::int64_t>& max_attempts) {
    if (!max_attempts) return std::nullopt;
    return static_cast<std::uint64_t>(std::max<std::int64_t>(*max_attempts, 0));
}

namespace {

// The argument that ends the options, and how a long option begins.
constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kLong = "--";

// The items of a comma-separated list, in order; "" is one empty item.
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

// A whole number from low to high in at most 18 digits, nothing else.
std::optional<std::int64_t> bounded_count(const std::string& v, std::int64_t low,
                                          std::int64_t high) {
    if (v.empty() || v.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : v) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

// The settings a switch runs: on, off, or both (off, then on).
std::optional<std::vector<bool>> parse_switch(const std::string& v) {
    if (v == "on") return std::vector<bool>{true};
    if (v == "off") return std::vector<bool>{false};
    if (v == "both") return std::vector<bool>{false, true};
    return std::nullopt;
}

// One option of a command line with its value, if it takes one.
struct Given {
    const OptionRow* row = nullptr;
    std::string value;
};

// The option at args[i] and its value, "--name=value" or the argument after
// it, which i is moved on to.
Result<Given, UsageError> read_option(const std::vector<std::string>& args, std::size_t& i,
                                      Program program) {
    std::string name = args[i];
    std::optional<std::string> inline_value;
    if (name.starts_with(kLong)) {
        const auto eq = name.find('=');
        if (eq != std::string::npos) {
            inline_value = name.substr(eq + 1);
            name.erase(eq);
        }
    }
    const OptionRow* row = find_option(name, program);
    if (row == nullptr) return fail(UsageError{UsageFault::UnknownArgument, args[i], {}, {}});
    if (!row->takes_value) {
        if (inline_value) return fail(UsageError{UsageFault::TakesNoValue, name, {}, {}});
        return Given{row, {}};
    }
    if (inline_value) return Given{row, *inline_value};
    if (i + 1 >= args.size()) return fail(UsageError{UsageFault::NeedsValue, name, {}, {}});
    return Given{row, args[++i]};
}

// A list of --start or --target, each item read by item(): an empty item
// among several is said as such.
template <typename T, typename Read>
Result<std::vector<T>, UsageError> read_list(const std::string& option, const std::string& value,
                                             Read item) {
    const std::vector<std::string> items = split_list(value);
    std::vector<T> read;
    for (const std::string& text : items) {
        if (text.empty() && items.size() > 1)
            return fail(UsageError{UsageFault::EmptyListItem, option, value, {}});
        auto one = item(text);
        if (!one) return fail(std::move(one).error());
        read.push_back(std::move(one).value());
    }
    return read;
}

// "all" (a1 to h8 in square order), or squares as parse_square reads them
// separated by commas, kept in the order given.
Result<std::vector<int>, UsageError> read_squares(const std::string& option,
                                                  const std::string& value) {
    if (value == "all") {
        std::vector<int> squares;
        for (int n = 0; n < 64; ++n) squares.push_back(n);
        return squares;
    }
    return read_list<int>(option, value, [&](const std::string& item) -> Result<int, UsageError> {
        const auto square = parse_square(item);
        if (!square) return fail(UsageError{UsageFault::BadSquare, option, value, {}});
        return *square;
    });
}

// The target texts of --target, each refused as the run would refuse it:
// the run saves the target as the objective, so a text that no tour file
// could hold is refused before anything runs.
Result<std::vector<std::string>, UsageError> read_targets(const std::string& option,
                                                          const std::string& value) {
    return read_list<std::string>(
        option, value, [&](const std::string& t) -> Result<std::string, UsageError> {
            if (!is_valid_utf8(t))
                return fail(UsageError{UsageFault::TargetNotUtf8, option, t, {}});
            if (t.size() > kMaxObjectiveBytes)
                return fail(UsageError{UsageFault::TargetTooLong, option, t, {}});
            return t;
        });
}

// Keeps a list of values in its place; how many runs it stands for.
template <typename T>
Result<std::size_t, UsageError> keep_list(std::vector<T>& into,
                                          Result<std::vector<T>, UsageError> read) {
    if (!read) return fail(std::move(read).error());
    into = std::move(read).value();
    return into.size();
}

// Takes the value of a setting into o: how many runs it stands for.
Result<std::size_t, UsageError> take_setting(Options& o, const OptionRow& row,
                                             const std::string& value) {
    const std::string option(row.name);
    const auto bad = [&](UsageFault fault) { return fail(UsageError{fault, option, value, {}}); };
    const auto count = [&](std::int64_t high) { return bounded_count(value, 1, high); };
    switch (row.id) {
        case OptionId::Start:
            return keep_list(o.starts, read_squares(option, value));
        case OptionId::Target:
            return keep_list(o.targets, read_targets(option, value));
        case OptionId::Detection:
        case OptionId::Ordering: {
            auto settings = parse_switch(value);
            if (!settings) return bad(UsageFault::BadSwitch);
            return keep_list(row.id == OptionId::Detection ? o.detections : o.orderings,
                             Result<std::vector<bool>, UsageError>(std::move(*settings)));
        }
        case OptionId::MaxAttempts:
            o.max_attempts = parse_attempts(value);
            if (!o.max_attempts) return bad(UsageFault::BadAttempts);
            break;
        case OptionId::Threads:
            if (const auto n = count(thread_count::kMaxThreads))
                o.threads = static_cast<unsigned>(*n);
            else
                return bad(UsageFault::BadThreads);
            break;
        case OptionId::RankTimeout:
            o.rank_timeout = count(kMaxRankTimeout);
            if (!o.rank_timeout) return bad(UsageFault::BadRankTimeout);
            break;
        case OptionId::CheckpointEvery:
            o.checkpoint_every = count(kMaxCheckpointEvery);
            if (!o.checkpoint_every) return bad(UsageFault::BadCheckpointEvery);
            break;
        default:
            break;
    }
    return std::size_t{1};
}

// Takes one option into o: how many runs it stands for, or what is wrong
// with its value.
Result<std::size_t, UsageError> take(Options& o, const OptionRow& row, const std::string& value) {
    if (row.flag != nullptr) {
        o.*row.flag = true;
        return std::size_t{1};
    }
    if (row.file == nullptr) return take_setting(o, row, value);
    const std::string option(row.name);
    if (value.empty()) return fail(UsageError{UsageFault::EmptyFileName, option, {}, {}});
    if (value == kStdStream && !row.dash_is_stream)
        return fail(UsageError{UsageFault::CheckpointOnStream, option, value, {}});
    o.*row.file = value;
    return std::size_t{1};
}

bool was_given(const Options& o, OptionId id) {
    return std::find(o.given.begin(), o.given.end(), id) != o.given.end();
}

// What a survey allows: the options of a single run are refused with what
// makes several runs, and --open makes no run. lists: the settings given
// several values, with them ("--start" "all").
std::optional<UsageError> survey_clash(const Options& o,
                                       const std::map<OptionId, std::string>& lists) {
    std::string several_runs;  // "--start all"
    std::string survey;        // what makes the call a survey
    for (const OptionRow& row : option_table()) {
        const auto list = lists.find(row.id);
        if (several_runs.empty() && list != lists.end())
            several_runs = std::string(row.name) + ' ' + list->second;
        if (survey.empty() && row.role == Role::Survey && was_given(o, row.id)) survey = row.name;
    }
    if (!several_runs.empty()) survey = several_runs;
    if (!survey.empty())
        for (const OptionRow& row : option_table())
            if (row.single_run && was_given(o, row.id))
                return UsageError{UsageFault::SingleRunOnly, std::string(row.name), {}, survey};
    if (o.open && !several_runs.empty())
        return UsageError{UsageFault::OpenWithSurvey, several_runs, {}, {}};
    return std::nullopt;
}

// --open replays a file: nothing of a search goes with it, nor a save.
std::optional<UsageError> open_clash(const Options& o) {
    if (!o.open) return std::nullopt;
    if (o.save) return UsageError{UsageFault::OpenWithSave, {}, {}, {}};
    for (const OptionId id : o.given) {
        const OptionRow& row = option_row(id);
        if (row.role == Role::Setting || row.role == Role::Survey || row.role == Role::Keeping)
            return UsageError{UsageFault::OpenWithSearch, std::string(row.name), {}, {}};
    }
    return std::nullopt;
}

// Standard output carries one thing at a time: a report that goes there, or
// one file named "-".
std::optional<UsageError> stdout_clash(const Options& o) {
    std::vector<std::string> on_stdout;
    for (const OptionRow& row : option_table()) {
        const auto* file = named_file(o, row);
        if (row.report_on_stdout && o.*row.flag)
            on_stdout.emplace_back(row.name);
        else if (file && row.names == Names::Written && row.dash_is_stream && **file == kStdStream)
            on_stdout.push_back(std::string(row.name) + ' ' + kStdStream);
    }
    if (on_stdout.size() < 2) return std::nullopt;
    return UsageError{UsageFault::BothOnStdout, on_stdout[0], {}, on_stdout[1]};
}

// What is wrong with how the options go together, once all are read.
std::optional<UsageError> combination_fault(const Options& o,
                                            const std::map<OptionId, std::string>& lists) {
    if (auto clash = survey_clash(o, lists)) return clash;
    if (auto clash = open_clash(o)) return clash;
    if (auto fault = checkpoint_options_fault(o)) return fault;
    if (o.gradient && !o.svg) return UsageError{UsageFault::GradientWithoutSvg, {}, {}, {}};
    return stdout_clash(o);
}

}  // namespace

Result<Options, UsageError> parse(const std::vector<std::string>& args, Program program) {
    Options o;
    // The settings given several values, with them: the last one given of
    // each counts.
    std::map<OptionId, std::string> lists;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == kEndOfOptions) {
            if (i + 1 < args.size())
                return fail(UsageError{UsageFault::UnexpectedArgument, args[i + 1], {}, {}});
            break;
        }
        auto given = read_option(args, i, program);
        if (!given) return fail(std::move(given).error());
        const OptionRow& row = *given->row;
        o.given.push_back(row.id);
        const auto runs = take(o, row, given->value);
        if (!runs) return fail(runs.error());
        if (*runs > 1)
            lists[row.id] = given->value;
        else
            lists.erase(row.id);
    }
    if (auto fault = combination_fault(o, lists)) return fail(std::move(*fault));
    return o;
}

}  // namespace pdc::cli
