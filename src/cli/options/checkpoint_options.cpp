// SPDX-License-Identifier: MIT
#include "cli/options/checkpoint_options.h"

namespace pdc::cli {

bool is_checkpoint_option(const std::string& option) {
    return option == "--checkpoint" || option == "--checkpoint-every" || option == "--resume";
}

std::optional<UsageError> take_checkpoint_option(Options& o, const std::string& option,
                                                 const std::string& value) {
    if (option == "--checkpoint-every") {
        const auto n = parse_count(value);
        if (!n || *n < 1 || *n > kMaxCheckpointEvery)
            return UsageError{UsageFault::BadCheckpointEvery, option, value, {}};
        o.checkpoint_every = *n;
        return std::nullopt;
    }
    if (value.empty()) return UsageError{UsageFault::EmptyFileName, option, {}, {}};
    // A checkpoint is replaced in place, and a resumed run writes its own
    // file again: neither can be a standard stream.
    if (value == kStdStream) return UsageError{UsageFault::CheckpointOnStream, option, value, {}};
    (option == "--checkpoint" ? o.checkpoint : o.resume) = value;
    return std::nullopt;
}

std::optional<UsageError> checkpoint_options_fault(const Options& o) {
    if (o.resume) {
        // What may change when a run goes on; the run itself (start, target,
        // options) and where it is kept come from the checkpoint.
        static const char* const kAllowed[] = {
            "--resume", "--threads",  "--rank-timeout", "--json",         "--save",
            "--svg",    "--gradient", "--quiet",        "--max-attempts", "--checkpoint-every",
            "--help",   "-h",         "--version",
        };
        for (const std::string& given : o.given) {
            bool allowed = false;
            for (const char* name : kAllowed) allowed = allowed || given == name;
            if (!allowed) return UsageError{UsageFault::ResumeWith, given, {}, {}};
        }
    }
    if (o.checkpoint_every && !o.checkpoint && !o.resume)
        return UsageError{UsageFault::EveryWithoutFile, "--checkpoint-every", {}, {}};
    return std::nullopt;
}

}  // namespace pdc::cli
