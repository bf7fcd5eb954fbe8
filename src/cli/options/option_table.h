// SPDX-License-Identifier: MIT
#pragma once
// The table of the command's options: every option of both programs, once,
// with what it takes and the rules it follows. The parser, the rules that
// weigh one option against another (a survey, --open, --resume, standard
// output, the same file twice) and the outputs read it, so that an option's
// name is written here and in the --help text only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/options/cli_options.h"

namespace pdc::cli {

// What an option is for.
enum class Role : std::uint8_t {
    Setting,  // a setting of the search: each run of a call has one
    Survey,   // an output of several runs, which makes a survey of one
    Keeping,  // the run kept in a checkpoint, or gone on with from one
    Output,   // how a run or a replay is written out
    Replay,   // a tour file read instead of a search
    Info,     // a text about the command; nothing is run
};

// What the value of an option names.
enum class Names : std::uint8_t {
    Nothing,  // a switch, or a value that is not a file
    Written,  // a file the command writes
    Read,     // a file the command reads
};

// The programs that know an option.
enum class KnownBy : std::uint8_t { Both, Cli, Mpi };

struct OptionRow {
    std::string_view name;  // "--start"
    OptionId id;
    bool takes_value = false;
    Role role = Role::Setting;
    Names names = Names::Nothing;
    bool with_resume = false;     // may be given with --resume
    bool single_run = false;      // refused with what makes several runs
    bool dash_is_stream = false;  // "-" is standard input or output, not a file
    // A report on standard output that no other output may share (--json).
    bool report_on_stdout = false;
    KnownBy known_by = KnownBy::Both;
    // Where the option's switch is set, or its file name kept: the rules
    // read the options through these.
    bool Options::*flag = nullptr;
    std::optional<std::string> Options::*file = nullptr;
};

// Every option, in the order the rules weigh them.
std::span<const OptionRow> option_table();

// The option of that name that the program knows; none for any other.
const OptionRow* find_option(std::string_view name, Program program);
// The row of an option, and its name as written on a command line.
const OptionRow& option_row(OptionId id);
std::string_view option_name(OptionId id);

// The file an option names, if it names one and was given.
const std::optional<std::string>* named_file(const Options& o, const OptionRow& row);
// An output written to standard output ("--svg -"): the report then goes to
// standard error.
bool output_on_stdout(const Options& o);

}  // namespace pdc::cli
