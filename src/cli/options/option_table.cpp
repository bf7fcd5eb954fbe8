// SPDX-License-Identifier: MIT
#include "cli/options/option_table.h"

#include <array>

namespace pdc::cli {

namespace {

// clang-format off
constexpr std::array kOptions{
    OptionRow{.name = "--start", .id = OptionId::Start, .takes_value = true},
    OptionRow{.name = "--target", .id = OptionId::Target, .takes_value = true},
    OptionRow{.name = "--detection", .id = OptionId::Detection, .takes_value = true},
    OptionRow{.name = "--ordering", .id = OptionId::Ordering, .takes_value = true},
    OptionRow{.name = "--max-attempts", .id = OptionId::MaxAttempts, .takes_value = true,
               .with_resume = true},
    OptionRow{.name = "--threads", .id = OptionId::Threads, .takes_value = true,
               .with_resume = true},
    OptionRow{.name = "--rank-timeout", .id = OptionId::RankTimeout, .takes_value = true,
               .with_resume = true, .known_by = KnownBy::Mpi},
    // The reports on standard output come before the files that may go
    // there, so that a clash names the report first.
    OptionRow{.name = "--json", .id = OptionId::Json, .role = Role::Output,
               .with_resume = true, .report_on_stdout = true, .flag = &Options::json},
    OptionRow{.name = "--csv", .id = OptionId::Csv, .role = Role::Survey,
               .report_on_stdout = true, .flag = &Options::csv},
    OptionRow{.name = "--save", .id = OptionId::Save, .takes_value = true, .role = Role::Output,
               .names = Names::Written, .with_resume = true, .single_run = true,
               .dash_is_stream = true, .file = &Options::save},
    OptionRow{.name = "--open", .id = OptionId::Open, .takes_value = true, .role = Role::Replay,
               .names = Names::Read, .dash_is_stream = true, .file = &Options::open},
    OptionRow{.name = "--svg", .id = OptionId::Svg, .takes_value = true, .role = Role::Output,
               .names = Names::Written, .with_resume = true, .single_run = true,
               .dash_is_stream = true, .file = &Options::svg},
    OptionRow{.name = "--gradient", .id = OptionId::Gradient, .role = Role::Output,
               .with_resume = true, .flag = &Options::gradient},
    OptionRow{.name = "--heatmap", .id = OptionId::Heatmap, .takes_value = true,
               .role = Role::Survey, .names = Names::Written, .dash_is_stream = true,
               .file = &Options::heatmap},
    OptionRow{.name = "--quiet", .id = OptionId::Quiet, .role = Role::Output,
               .with_resume = true, .flag = &Options::quiet},
    // A checkpoint is replaced in place, and a resumed run writes its file
    // again: neither is a standard stream.
    OptionRow{.name = "--checkpoint", .id = OptionId::Checkpoint, .takes_value = true,
               .role = Role::Keeping, .names = Names::Written, .single_run = true,
               .file = &Options::checkpoint},
    OptionRow{.name = "--checkpoint-every", .id = OptionId::CheckpointEvery,
               .takes_value = true, .role = Role::Keeping, .with_resume = true},
    OptionRow{.name = "--resume", .id = OptionId::Resume, .takes_value = true,
               .role = Role::Keeping, .names = Names::Read, .with_resume = true,
               .single_run = true, .file = &Options::resume},
    OptionRow{.name = "--help", .id = OptionId::Help, .role = Role::Info, .with_resume = true,
               .flag = &Options::help},
    OptionRow{.name = "-h", .id = OptionId::Help, .role = Role::Info, .with_resume = true,
               .flag = &Options::help},
    OptionRow{.name = "--version", .id = OptionId::Version, .role = Role::Info,
               .with_resume = true, .flag = &Options::version},
};
// clang-format on

constexpr bool every_option_has_a_row() {
    // The walk relies on the enumerators of OptionId counting up from 0 without gaps and on
    // Version staying the last one. An option added after Version would not be looked at here, so
    // new ones go before it.
    for (int id = 0; id <= static_cast<int>(OptionId::Version); ++id) {
        bool found = false;
        // One row is enough and several are allowed: --help and -h both carry OptionId::Help.
        for (const OptionRow& row : kOptions) found = found || static_cast<int>(row.id) == id;
        if (!found) return false;
    }
    return true;
}
// Checked while compiling, so an OptionId without a row stops the build. option_row() leans on
// this, since it has no way to report a missing row.
static_assert(every_option_has_a_row());

// Tells whether a row counts for the program being run. The cases name every KnownBy value and
// there is no default, which lets a compiler warn when a value is added without a case.
bool known(const OptionRow& row, Program program) {
    switch (row.known_by) {
        case KnownBy::Both:
            return true;
        case KnownBy::Cli:
            return program == Program::Cli;
        case KnownBy::Mpi:
            return program == Program::Mpi;
    }
    return false;
}

}  // namespace

// The span looks at a constant array of static storage, so it and the row pointers taken from it
// stay valid for the whole run.
std::span<const OptionRow> option_table() {
    return kOptions;
}

// The name must match a row in full; prefixes and "--name=value" are not taken apart here. A row
// that the program does not know is passed over as if absent: "--rank-timeout" gives its row for
// Program::Mpi and null for Program::Cli.
const OptionRow* find_option(std::string_view name, Program program) {
    for (const OptionRow& row : kOptions)
        if (row.name == name && known(row, program)) return &row;
    return nullptr;
}

// The first row with the id wins, so OptionId::Help gives the row of "--help" and not that of
// "-h". The order of those two rows therefore decides which name the messages show.
const OptionRow& option_row(OptionId id) {
    for (const OptionRow& row : kOptions)
        if (row.id == id) return row;
    return kOptions.front();  // never: every option has its row
}

std::string_view option_name(OptionId id) {
    return option_row(id).name;
}

// Follows the row's pointer to member into o. A row without a file member gives null, and so does
// a file that was not given, so a result that is not null always holds a name and may be
// dereferenced twice. It points into o and must not outlive it.
const std::optional<std::string>* named_file(const Options& o, const OptionRow& row) {
    if (row.file == nullptr || !(o.*row.file)) return nullptr;
    return &(o.*row.file);
}

// All three conditions on the row matter: "--open -" is standard input and is left out by
// Names::Written, while "--checkpoint -" is left out because its row does not set dash_is_stream.
// --json and --csv do not count either, having no file member.
bool output_on_stdout(const Options& o) {
    for (const OptionRow& row : kOptions) {
        const auto* name = named_file(o, row);
        if (name && row.names == Names::Written && row.dash_is_stream && **name == kStdStream)
            return true;
    }
    return false;
}

}  // namespace pdc::cli
