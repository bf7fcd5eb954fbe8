// SPDX-License-Identifier: MIT
#include "cli/options/checkpoint_options.h"

#include <string>

#include "cli/options/option_table.h"

namespace pdc::cli {

std::optional<UsageError> checkpoint_options_fault(const Options& o) {
    // What may change when a run goes on; the run itself (start, target,
    // options) and where it is kept come from the checkpoint.
    if (o.resume)
        for (const OptionId id : o.given)
            if (!option_row(id).with_resume)
                return UsageError{UsageFault::ResumeWith, std::string(option_name(id)), {}, {}};
    if (o.checkpoint_every && !o.checkpoint && !o.resume)
        return UsageError{UsageFault::EveryWithoutFile,
                          std::string(option_name(OptionId::CheckpointEvery)),
                          {},
                          {}};
    return std::nullopt;
}

}  // namespace pdc::cli
