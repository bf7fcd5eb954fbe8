// SPDX-License-Identifier: MIT
#include "cli/cli_options.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <utility>

#include "cli/checkpoint_options.h"
#include "cli/messages.h"
#include "form/convert.h"
#include "search/thread_count.h"
#include "tourfile/tour_file.h"
#include "tourfile/utf8.h"

namespace pdc::cli {

// Turns the command's arguments into checked Options, or into the first fault found, and builds
// the help text. parse walks the arguments once and hands each value to a small reader, which
// gives nothing when the text is malformed. Once all are read, it checks the options against one
// another, since a clash can depend on one that comes later. When an option with a value is
// repeated, the last value is the one kept.
std::optional<int> parse_square(const std::string& text) {
    // Two characters that start with a letter are read as a square name and nothing else; any
    // other text is tried as a number. The casts to unsigned char are needed because the cctype
    // functions are undefined for negative char values.
    if (text.size() == 2 && std::isalpha(static_cast<unsigned char>(text[0]))) {
        const int column = std::tolower(static_cast<unsigned char>(text[0])) - 'a';
        const int row = text[1] - '1';
        // Squares count along the row first: c2 has column 2 and row 1, so it is 1 * 8 + 2 = 10.
        if (column >= 0 && column < 8 && row >= 0 && row < 8) return row * 8 + column;
        return std::nullopt;
    }
    if (text.empty() || text.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // At most two digits get here, so value is at most 99 and can't overflow. A leading zero is
    // accepted: "07" is 7.
    if (value > 63) return std::nullopt;
    return value;
}

// Gives one item more than there are commas, so empty items are kept: "40,,64" gives "40", "" and
// "64". Refusing them is left to the callers.
std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> items;
    std::size_t from = 0;
    for (std::size_t comma = text.find(','); comma != std::string::npos;
         comma = text.find(',', from)) {
        items.push_back(text.substr(from, comma - from));
        // After a trailing comma, from equals text.size(); substr accepts that position and gives
        // the empty last item.
        from = comma + 1;
    }
    items.push_back(text.substr(from));
    return items;
}

// A successful result is never empty, because split_list gives at least one item; parse relies on
// this when it takes the front of the list. "all" counts only as the whole text, so "all,a1" is
// refused. Duplicates stay: "a1,0" gives square 0 twice.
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

// The reverse of parse_square, for n from 0 to 63 only: 10 gives column 10 % 8 = 2 and row 10 / 8
// = 1, so "c2".
std::string square_name(int n) {
    std::string s;
    s += static_cast<char>('a' + n % 8);
    s += static_cast<char>('1' + n / 8);
    return s;
}

// Gathers the digits with the point left out, lowers scale by the number of digits after the
// point, then adds the exponent. "1.5e3" gives digits 15 and scale -1 + 3 = 2, so 1500. There must
// be a digit before the point, and no sign is taken in front.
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
        // A point needs a digit after it, so "5." is refused.
        if (i == from) return std::nullopt;
        scale -= static_cast<long>(i - from);
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool down = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t first = i;
        // Stops growing once it reaches 1000, so it is at most 9999 however many digits are given
        // and can't overflow. The loop still steps over the remaining digits, which the
        // end-of-text check below needs.
        long exponent = 0;
        for (; i < text.size() && is_digit(text[i]); ++i)
            if (exponent < 1000) exponent = exponent * 10 + (text[i] - '0');
        if (i == first) return std::nullopt;
        scale += down ? -exponent : exponent;
    }
    if (i != text.size()) return std::nullopt;

    // Leading zeros would otherwise count in the length check below. When every digit is a zero,
    // the search gives npos, which min turns into the full length, and nothing is left.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    // The digits that a negative scale leaves after the point must be zeros:
    // 1.5e3 and 1200e-2 are whole, 1.55e1 is not.
    for (; scale < 0 && !digits.empty(); ++scale) {
        // With 1200e-2 the two zeros go and 12 remains; with 1.55e1 the digits are 155 and the
        // scale is -1, so the last 5 is refused.
        if (digits.back() != '0') return std::nullopt;
        digits.pop_back();
    }
    // Zero ends here in any accepted spelling, such as 0, 0.00 or 0e9. For other numbers scale is
    // no longer negative at this point, which the cast to size_t below needs.
    if (digits.empty()) return 0;
    // The largest limit, 2^53, has 16 digits, so a longer number can't fit. Refusing it here also
    // bounds the zeros appended and keeps the 64-bit sum from overflowing.
    if (static_cast<long>(digits.size()) + scale > 16) return std::nullopt;
    digits.append(static_cast<std::size_t>(scale), '0');
    std::int64_t value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    // Sixteen digits can still be too many: 9e15 passes, 9.1e15 is above 2^53 and is refused.
    if (value > kMaxAttemptLimit) return std::nullopt;
    return value;
}

namespace {

// The settings a switch runs: on, off, or both (off, then on).
std::optional<std::vector<bool>> parse_switch(const std::string& v) {
    if (v == "on") return std::vector<bool>{true};
    if (v == "off") return std::vector<bool>{false};
    // The order matters beyond the survey: parse copies the first setting into the single-run
    // field, so "both" leaves that field off.
    if (v == "both") return std::vector<bool>{false, true};
    return std::nullopt;
}

}  // namespace

// A negative number becomes 0 before the cast; otherwise -1 would wrap round to the largest 64-bit
// value and act as a huge limit.
std::optional<std::uint64_t> attempt_limit_given(const std::optional<std::int64_t>& max_attempts) {
    if (!max_attempts) return std::nullopt;
    return static_cast<std::uint64_t>(std::max<std::int64_t>(*max_attempts, 0));
}

std::optional<std::int64_t> parse_count(const std::string& v) {
    // Eighteen nines are still below 2^63, so the loop can't overflow. Leading zeros count towards
    // the 18. Zero is a valid result, and callers that need at least 1 check for it themselves.
    if (v.empty() || v.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : v) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

namespace {

// Decides in parse whether an option uses up the next argument. A new option with a value must be
// named here or in is_checkpoint_option, or parse will treat it as a switch and refuse it as
// unknown.
bool takes_value(const std::string& option) {
    for (const char* o : {"--start", "--target", "--detection", "--ordering", "--max-attempts",
                          "--threads", "--save", "--open", "--svg", "--heatmap"})
        if (option == o) return true;
    return is_checkpoint_option(option);
}

// Where the file name of --save, --open, --svg or --heatmap goes.
std::optional<std::string>& file_option(Options& o, const std::string& option) {
    // Any name not matched here ends up at the heatmap, so call this only with one of the four
    // file options.
    if (option == "--save") return o.save;
    if (option == "--open") return o.open;
    if (option == "--svg") return o.svg;
    return o.heatmap;
}

// An option that was not given is not on standard output. Meant for output options only: for
// --open the same name stands for standard input.
bool to_stdout(const std::optional<std::string>& name) {
    return name && *name == kStdStream;
}

// The target texts of --target, each refused as the run would refuse it.
Result<std::vector<std::string>, UsageError> parse_targets(const std::string& option,
                                                           const std::string& value) {
    // An empty value still gives one item, so the result always has a first target.
    std::vector<std::string> targets = split_list(value);
    for (const std::string& t : targets) {
        // The run saves the target as the objective: refused here if no
        // tour file could hold it, before anything runs.
        if (!is_valid_utf8(t)) return fail(UsageError{UsageFault::TargetNotUtf8, option, t, {}});
        if (t.size() > kMaxObjectiveBytes)
            return fail(UsageError{UsageFault::TargetTooLong, option, t, {}});
        // An empty text is accepted as the only target but not as an item of a list. The fault
        // carries the whole value, so that the stray comma can be seen in it.
        if (t.empty() && targets.size() > 1)
            return fail(UsageError{UsageFault::EmptyListItem, option, value, {}});
    }
    return targets;
}

// What a survey allows: --save and --svg are for a single run, and --open
// makes no run. several_runs: the first option given several values, with
// them ("--start all").
std::optional<UsageError> survey_clash(const Options& o, const std::string& several_runs) {
    // Picks one name for what makes this a survey, a list before --csv before --heatmap, for use
    // in the message. An empty name means a single run.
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
    // Only lists are checked here. --csv and --heatmap count as search options in parse, which
    // refuses them with --open through search_option.
    if (o.open && !several_runs.empty())
        return UsageError{UsageFault::OpenWithSurvey, several_runs, {}, {}};
    return std::nullopt;
}
}  // namespace

// Works in two passes: the loop reads and checks each option alone, then the checks after it
// compare options with one another. args must not include the program's name, as its first item is
// read like any other. --help and --version only set a flag, so a fault elsewhere on the line is
// still reported.
Result<Options, UsageError> parse(const std::vector<std::string>& args) {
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
        // The command has no positional arguments, so whatever follows "--" is refused, even a
        // second "--".
        if (options_ended) return bad(UsageFault::UnexpectedArgument, arg);
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        std::optional<std::string> inline_value;
        // Only arguments with two dashes are split, at the first "=": "--save=a=b" names the file
        // "a=b". "--save=" gives a value that is present but empty, which is a different fault
        // from a missing one.
        if (arg.rfind("--", 0) == 0) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                inline_value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        // Recorded after the split, so that checkpoint_options_fault can compare bare names with
        // those that --resume allows.
        o.given.push_back(arg);
        if (!takes_value(arg)) {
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
            // The next argument is taken whatever it looks like: in "--target --" the target is
            // "--", and the options have not ended.
            value = args[++i];
        }
        // Remembers the first option with a value that makes no sense with --open. Those three are
        // left out because they are not tied to a search; --heatmap and the checkpoint options do
        // count.
        if (arg != "--save" && arg != "--open" && arg != "--svg" && search_option.empty())
            search_option = arg;
        // How many settings this option asks for; more than one makes the call a survey.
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
            // The range is checked on the 64-bit value, before the cast to unsigned could cut it
            // down.
            if (!n || *n < 1 || *n > thread_count::kMaxThreads)
                return bad(UsageFault::BadThreads, arg, value);
            o.threads = static_cast<unsigned>(*n);
        } else if (is_checkpoint_option(arg)) {
            if (auto fault = take_checkpoint_option(o, arg, value)) return fail(std::move(*fault));
        } else {
            if (value.empty()) return bad(UsageFault::EmptyFileName, arg);
            file_option(o, arg) = value;
        }
        // The last use decides: "--start all --start a1" removes the entry again and leaves a
        // single run.
        if (values > 1)
            lists[arg] = value;
        else
            lists.erase(arg);
    }
    // --csv takes no value, so the loop never notes it as a search option. It is added only when
    // no other was found, even if it came first on the line.
    if (o.csv && search_option.empty()) search_option = "--csv";
    // front() needs a list that is not empty: the defaults hold one item each, and the readers
    // above never succeed with none.
    o.start = o.starts.front();
    o.target = o.targets.front();
    o.detection = o.detections.front();
    o.ordering = o.orderings.front();
    // Names the first list in this fixed order, not in the order typed: "--target 40,55 --start
    // all" gives "--start all".
    std::string several_runs;
    for (const char* list : {"--start", "--target", "--detection", "--ordering"})
        if (several_runs.empty() && lists.count(list)) several_runs = list + (' ' + lists[list]);
    // From here on, the order of the checks decides which of several faults is reported: --open
    // with both --save and --threads is told as OpenWithSave.
    if (const auto clash = survey_clash(o, several_runs)) return fail(*clash);
    if (o.open && o.save) return bad(UsageFault::OpenWithSave);
    if (o.open && !search_option.empty()) return bad(UsageFault::OpenWithSearch, search_option);
    // Has to wait until the loop is over, because --checkpoint-every may come before the
    // --checkpoint or --resume it needs.
    if (auto fault = checkpoint_options_fault(o)) return fail(std::move(*fault));
    if (o.gradient && !o.svg) return bad(UsageFault::GradientWithoutSvg);
    // Standard output carries one thing at a time.
    if (to_stdout(o.save) && to_stdout(o.svg))
        return bad(UsageFault::BothOnStdout, "--save -", {}, "--svg -");
    // --csv needs no such test against --save and --svg, because survey_clash has already refused
    // it with either.
    if (o.json && (to_stdout(o.save) || to_stdout(o.svg)))
        return bad(UsageFault::BothOnStdout, "--json", {},
                   to_stdout(o.save) ? "--save -" : "--svg -");
    if (o.json && o.csv) return bad(UsageFault::BothOnStdout, "--json", {}, "--csv");
    // At most one of --json and --csv is still set after the check above, so the name chosen is
    // the one that clashes.
    if ((o.json || o.csv) && to_stdout(o.heatmap))
        return bad(UsageFault::BothOnStdout, o.json ? "--json" : "--csv", {}, "--heatmap -");
    return o;
}

namespace {
// The survey section of the help, which usage() places after the main option list. --csv and
// --heatmap are described here, so they do not appear in that list.
std::string survey_usage() {
    std::string text =
        tr("A survey makes several runs in one call, one after the other, each the run\n"
           "that the call for it alone makes: --start all (or a list such as a1,c2,h8,\n"
           "square numbers too), --target a list such as 40,55,64, --detection both and\n"
           "--ordering both (off, then on). The runs go by start square, then target,\n"
           "then detection, then ordering; --max-attempts limits each, and the exit\n"
           "status is 3 when it stopped one or more. A survey prints a table of one line\n"
           "per run, or with --json one JSON object per line (JSON Lines, with\n"
           "max_attempts when a limit is set), each as its run ends; a Ctrl-C stops the\n"
           "run under way and ends the survey after its line. --save and --svg are for\n"
           "a single run.\n");
    text += '\n';
    text +=
        tr("  --csv               print CSV instead of text, for one run too: a header,\n"
           "                      then a row per run (start, target, objectif, detection,\n"
           "                      ordering, max_attempts, avance, recule, indice_max,\n"
           "                      stopped, seconds, closed)\n"
           "  --heatmap FILE      draw an SVG heat map: a board for each target and option\n"
           "                      set, each square coloured by the forward attempts of the\n"
           "                      run from it on one logarithmic scale, hatched when the\n"
           "                      run was stopped; with - it goes to standard output and\n"
           "                      the table to standard error\n");
    return text;
}
}  // namespace

// Appends translated messages one by one. The blank lines are added outside tr(), so no
// translation has to carry them; messages joined without one form a single list. Option names,
// defaults and limits are typed into the texts, so a change in the parser has to be repeated here.
std::string usage() {
    // One message per paragraph, so that a translation keeps the layout.
    std::string text =
        tr("Usage: parcours-cli [--start SQUARE] [--target TEXT] [--detection on|off]\n"
           "                    [--ordering on|off] [--max-attempts N] [--threads N]\n"
           "                    [--save FILE] [--svg FILE [--gradient]] [--json] [--quiet]\n"
           "                    [--checkpoint FILE [--checkpoint-every SECONDS]]\n"
           "       parcours-cli --resume FILE [--max-attempts N] [--threads N]\n"
           "                    [--checkpoint-every SECONDS] [--save FILE]\n"
           "                    [--svg FILE [--gradient]] [--json] [--quiet]\n"
           "       parcours-cli [--start all|SQUARE,...] [--target TEXT,...]\n"
           "                    [--detection on|off|both] [--ordering on|off|both]\n"
           "                    [--max-attempts N] [--threads N] [--json | --csv]\n"
           "                    [--heatmap FILE] [--quiet]\n"
           "       parcours-cli --open FILE [--svg FILE [--gradient]] [--json]\n");
    text += '\n';
    text +=
        tr("Searches for a knight's tour with the engine of \"Parcours du cavalier\",\n"
           "as a run with the real-time display ticked, and prints the board and counters.\n");
    text += '\n';
    // The defaults a1, 55 and on repeat the initial values in Options.
    text +=
        tr("  --start SQUARE      start square, a1 to h8 or 0 to 63 (default a1)\n"
           "  --target TEXT       the \"Objectif\" text, read as the window reads it (default 55)\n"
           "  --detection on|off  \"Détection précoce des blocages\" (default on)\n"
           "  --ordering on|off   \"favoriser les cases excentrées\" (default on)\n"
           "  --max-attempts N    give up once N forward attempts are made (exit status 3);\n"
           "                      N is a whole number, in digits or as 5e10\n"
           "  --threads N         threads that share a long search (default: one per\n"
           "                      processor this process may use; PARCOURS_THREADS\n"
           "                      sets another default); the results are the same for\n"
           "                      every N, with or without --max-attempts\n");
    text +=
        tr("  --save FILE         after the run, write the tour file that \"Enregistrer sous\"\n"
           "                      would write (to FILE as given, no extension added); the\n"
           "                      run is printed even when the save fails (exit status 1)\n"
           "  --open FILE         read a tour file and print its board, temps, avance,\n"
           "                      recule and objectif instead of running a search\n"
           "  --svg FILE          draw the board as the window shows it at the end, as an\n"
           "                      SVG picture: step numbers, coordinates, the start square\n"
           "                      and the knight's path\n"
           "  --gradient          colour the squares of the picture with the replay's\n"
           "                      gradient\n");
    // The default of 60 is typed out and has to stay equal to kDefaultCheckpointEvery.
    text +=
        tr("  --checkpoint FILE   keep the state of the run in FILE, replaced at once:\n"
           "                      every --checkpoint-every SECONDS (a whole number,\n"
           "                      default 60), when a signal stops the run, and at its\n"
           "                      end, whatever ended it\n"
           "  --resume FILE       go on with the run kept in FILE and keep checkpointing\n"
           "                      to it; its start, target and search options come from\n"
           "                      the file; --max-attempts (to raise or lower the limit),\n"
           "                      --threads, --checkpoint-every and the outputs may be\n"
           "                      given again; it ends with the report of the run made\n"
           "                      at once\n");
    text +=
        tr("  --json              print one JSON object instead of text; a run and --open\n"
           "                      share the keys version, target, objectif, avance, recule,\n"
           "                      temps, seconds (the elapsed time in seconds; for a run,\n"
           "                      on a steady clock, over every piece of a resumed run),\n"
           "                      board (64 step numbers, a1 first, 0 off the path), path\n"
           "                      (squares in step order) and closed; a run adds start,\n"
           "                      detection, ordering, indice_max and stopped (true when\n"
           "                      --max-attempts or a signal ended the run)\n"
           "  --quiet             no progress line: a run otherwise redraws one on\n"
           "                      standard error when that is a terminal (forward\n"
           "                      attempts, attempts per second, elapsed time, threads)\n"
           "  --help, --version   this text, the version\n");
    text += '\n';
    text += survey_usage();
    text += '\n';
    text +=
        tr("FILE may be - for standard input (--open, which refuses a terminal) or\n"
           "standard output (--save, --svg); with --save - or --svg - the text report\n"
           "goes to standard error. Two outputs that name one file, or an output that\n"
           "names the file --open or --resume reads, are refused. -- ends the options.\n");
    text += '\n';
    // The three signal statuses follow the shell's custom of 128 plus the signal number: SIGHUP is
    // 1, SIGINT 2 and SIGTERM 15, hence 129, 130 and 143.
    text +=
        tr("Exit status: 0 done, 1 a file or a stream could not be read or written (also\n"
           "when the run was stopped by --max-attempts), 2 bad usage, 3 stopped by\n"
           "--max-attempts, 129 stopped by SIGHUP, 130 by Ctrl-C (SIGINT), 143 by\n"
           "SIGTERM: the run stops at its next time tick and what it reached is printed,\n"
           "checkpointed and saved as asked. Signals that come together count as one; one\n"
           "given a second or more after the first ends the command at once.\n");
    text += '\n';
    text +=
        tr("parcours-mpi, started by mpirun, takes the same options and shares a long run\n"
           "over the ranks of the MPI job, each with all its processors unless --threads\n"
           "is given; it reports as parcours-cli does, and their checkpoints are the same.\n");
    return text;
}

}  // namespace pdc::cli
