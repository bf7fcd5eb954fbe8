// SPDX-License-Identifier: MIT
#include "cli/options/option_table.h"

#include <array>

namespace pdc::cli {

namespace {

// clang-format off
constexpr std::array kOptions{
    OptionSpec{.name = "--start", .id = OptionId::Start, .takes_value = true},
    OptionSpec{.name = "--target", .id = OptionId::Target, .takes_value = true},
    OptionSpec{.name = "--detection", .id = OptionId::Detection, .takes_value = true},
    OptionSpec{.name = "--ordering", .id = OptionId::Ordering, .takes_value = true},
    OptionSpec{.name = "--max-attempts", .id = OptionId::MaxAttempts, .takes_value = true,
               .with_resume = true},
    OptionSpec{.name = "--threads", .id = OptionId::Threads, .takes_value = true,
               .with_resume = true},
    OptionSpec{.name = "--rank-timeout", .id = OptionId::RankTimeout, .takes_value = true,
               .with_resume = true, .known_by = KnownBy::Mpi},
    // The reports on standard output come before the files that may go
    // there, so that a clash names the report first.
    OptionSpec{.name = "--json", .id = OptionId::Json, .role = Role::Output,
               .with_resume = true, .report_on_stdout = true, .flag = &Options::json},
    OptionSpec{.name = "--csv", .id = OptionId::Csv, .role = Role::Survey,
               .report_on_stdout = true, .flag = &Options::csv},
    OptionSpec{.name = "--save", .id = OptionId::Save, .takes_value = true, .role = Role::Output,
               .names = Names::Written, .with_resume = true, .single_run = true,
               .dash_is_stream = true, .file = &Options::save},
    OptionSpec{.name = "--open", .id = OptionId::Open, .takes_value = true, .role = Role::Replay,
               .names = Names::Read, .dash_is_stream = true, .file = &Options::open},
    OptionSpec{.name = "--svg", .id = OptionId::Svg, .takes_value = true, .role = Role::Output,
               .names = Names::Written, .with_resume = true, .single_run = true,
               .dash_is_stream = true, .file = &Options::svg},
    OptionSpec{.name = "--gradient", .id = OptionId::Gradient, .role = Role::Output,
               .with_resume = true, .flag = &Options::gradient},
    OptionSpec{.name = "--heatmap", .id = OptionId::Heatmap, .takes_value = true,
               .role = Role::Survey, .names = Names::Written, .dash_is_stream = true,
               .file = &Options::heatmap},
    OptionSpec{.name = "--quiet", .id = OptionId::Quiet, .role = Role::Output,
               .with_resume = true, .flag = &Options::quiet},
    // A checkpoint is replaced in place, and a resumed run writes its file
    // again: neither is a standard stream.
    OptionSpec{.name = "--checkpoint", .id = OptionId::Checkpoint, .takes_value = true,
               .role = Role::Keeping, .names = Names::Written, .single_run = true,
               .file = &Options::checkpoint},
    OptionSpec{.name = "--checkpoint-every", .id = OptionId::CheckpointEvery,
               .takes_value = true, .role = Role::Keeping, .with_resume = true},
    OptionSpec{.name = "--resume", .id = OptionId::Resume, .takes_value = true,
               .role = Role::Keeping, .names = Names::Read, .with_resume = true,
               .single_run = true, .file = &Options::resume},
    OptionSpec{.name = "--help", .id = OptionId::Help, .role = Role::Info, .with_resume = true,
               .flag = &Options::help},
    OptionSpec{.name = "-h", .id = OptionId::Help, .role = Role::Info, .with_resume = true,
               .flag = &Options::help},
    OptionSpec{.name = "--version", .id = OptionId::Version, .role = Role::Info,
               .with_resume = true, .flag = &Options::version},
};
// clang-format on

constexpr bool every_option_has_a_row() {
    for (int id = 0; id <= static_cast<int>(OptionId::Version); ++id) {
        bool found = false;
        for (const OptionSpec& spec : kOptions) found = found || static_cast<int>(spec.id) == id;
        if (!found) return false;
    }
    return true;
}
static_assert(every_option_has_a_row());

bool known(const OptionSpec& spec, Program program) {
    switch (spec.known_by) {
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

std::span<const OptionSpec> option_table() {
    return kOptions;
}

const OptionSpec* find_option(std::string_view name, Program program) {
    for (const OptionSpec& spec : kOptions)
        if (spec.name == name && known(spec, program)) return &spec;
    return nullptr;
}

const OptionSpec& option_spec(OptionId id) {
    for (const OptionSpec& spec : kOptions)
        if (spec.id == id) return spec;
    return kOptions.front();  // never: every option has its row
}

std::string_view option_name(OptionId id) {
    return option_spec(id).name;
}

const std::optional<std::string>* named_file(const Options& o, const OptionSpec& spec) {
    if (spec.file == nullptr || !(o.*spec.file)) return nullptr;
    return &(o.*spec.file);
}

bool output_on_stdout(const Options& o) {
    for (const OptionSpec& spec : kOptions) {
        const auto* name = named_file(o, spec);
        if (name && spec.names == Names::Written && spec.dash_is_stream && **name == kStdStream)
            return true;
    }
    return false;
}

}  // namespace pdc::cli
