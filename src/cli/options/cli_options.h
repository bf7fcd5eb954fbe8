// SPDX-License-Identifier: MIT
#pragma once
// Command-line parsing of the companion command, kept apart from main so that
// the tests can check every usage error without starting a process.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/squares.h"
#include "cli/messages/messages.h"
#include "form/result.h"

namespace pdc::cli {

// The programs that read these options: parcours-cli, and parcours-mpi,
// which knows a few more for the ranks of its job.
enum class Program : std::uint8_t { Cli, Mpi };

// The program's name, which begins each of its messages on standard error
// and which its --version and --help show.
constexpr std::string_view program_name(Program program) {
    return program == Program::Mpi ? "parcours-mpi" : "parcours-cli";
}

// The options of the command, each named in the table of
// cli/options/option_table.h.
enum class OptionId : std::uint8_t {
    Start,
    Target,
    Detection,
    Ordering,
    MaxAttempts,
    Threads,
    RankTimeout,
    Json,
    Csv,
    Save,
    Open,
    Svg,
    Gradient,
    Heatmap,
    Quiet,
    Checkpoint,
    CheckpointEvery,
    Resume,
    Help,
    Version,  // the last
};

struct Options {
    // A call makes a run for every start square of --start ("all" or a
    // list), every text of --target (a list), and each setting of
    // --detection and --ordering ("both": off, then on); more than one run
    // is a survey (cli/run/survey.h). A single run takes the first of each.
    std::vector<int> starts{0};  // square numbers 0..63
    std::vector<std::string> targets{"55"};
    std::vector<bool> detections{true};
    std::vector<bool> orderings{true};
    bool csv = false;
    std::optional<std::string> heatmap;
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
    // The run's state kept in a file (--checkpoint), how often in seconds
    // (--checkpoint-every), or a run gone on with from one (--resume).
    std::optional<std::string> checkpoint;
    std::optional<std::int64_t> checkpoint_every;
    std::optional<std::string> resume;
    // parcours-mpi: how long a rank may go unheard before the job counts it
    // lost (--rank-timeout), in seconds.
    std::optional<std::int64_t> rank_timeout;
    // Every option given, in order.
    std::vector<OptionId> given;

    // The settings of a single run.
    int start() const { return starts.front(); }
    const std::string& target() const { return targets.front(); }
    bool detection() const { return detections.front(); }
    bool ordering() const { return orderings.front(); }
};

// How often a checkpoint is written when --checkpoint-every is not given,
// and the longest period it takes, in seconds.
inline constexpr std::int64_t kDefaultCheckpointEvery = 60;
inline constexpr std::int64_t kMaxCheckpointEvery = 31'536'000;  // a year
// How long a rank of parcours-mpi may go unheard when --rank-timeout is not
// given, and the longest it may be given, in seconds.
inline constexpr std::int64_t kDefaultRankTimeout = 30;
inline constexpr std::int64_t kMaxRankTimeout = 86'400;  // a day

// What is wrong with a command line; usage_message (cli/options/usage.h) words it.
enum class UsageFault : std::uint8_t {
    UnknownArgument,     // argument: not an option of the command
    UnexpectedArgument,  // argument: one after "--"
    TakesNoValue,        // option: a switch given "=value"
    NeedsValue,          // option: the last argument, with nothing after it
    BadSquare,           // option, value
    BadSwitch,           // option, value: neither on, off nor both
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
    EmptyListItem,       // option, value: a list with an empty item ("40,,64")
    SingleRunOnly,       // option, other: --save or --svg with what makes a survey
    OpenWithSurvey,      // option: what makes several runs, given with --open
    BadCheckpointEvery,  // option, value
    CheckpointOnStream,  // option: "-" for --checkpoint or --resume
    EveryWithoutFile,    // --checkpoint-every without --checkpoint or --resume
    ResumeWith,          // option: one the checkpoint decides, given with --resume
    SameOutputFile,      // option, other, value (the file): two outputs write one file
    OutputOverInput,     // option (the output), other (the input), value (the file)
    BadRankTimeout,      // option, value
    StdoutOverOutput,    // option, value (the file): standard output is the file it writes
    StdoutOverInput,     // option, value (the file): standard output is the file it reads
};

struct UsageError {
    UsageFault fault = UsageFault::UnknownArgument;
    std::string option;  // the argument or the option at fault
    std::string value;   // the value it was given
    std::string other;   // the option it clashes with

    bool operator==(const UsageError&) const = default;
};

// The options of the given program, or what is wrong with them (the first
// fault found).
Result<Options, UsageError> parse(const std::vector<std::string>& args,
                                  Program program = Program::Cli);

// "a1".."h8" in either case, or a number 0..63.
std::optional<int> parse_square(const std::string& text);
using pdc::square_name;

// The largest attempt limit: a tour file keeps the counts as 64-bit floats,
// exact up to 2^53.
inline constexpr std::int64_t kMaxAttemptLimit = std::int64_t{1} << 53;
// A whole number 0..kMaxAttemptLimit written in digits ("50000000000") or
// with a decimal exponent ("5e10", "1.5e3"); anything else gives nothing.
std::optional<std::int64_t> parse_attempts(const std::string& text);
// The form's attempt limit for a --max-attempts given (none when none is).
std::optional<std::uint64_t> attempt_limit_given(const std::optional<std::int64_t>& max_attempts);

}  // namespace pdc::cli
