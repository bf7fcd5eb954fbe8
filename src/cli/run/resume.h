// SPDX-License-Identifier: MIT
#pragma once
// A run of the command in pieces: the checkpoint of where a piece stopped,
// and the next piece going on from one, on the form that shows the run, so
// that a run stopped for its checkpoint, or resumed in another process,
// ends as the run made at once.

#include <cstdint>
#include <optional>

#include "checkpoint/checkpoint.h"
#include "cli/options/cli_options.h"
#include "ui/headless_form.h"

namespace pdc::cli {

// The options of a run resumed from c: the start, the target text and the
// search options are the checkpoint's; the rest is as given, and the run
// keeps checkpointing to the file it goes on from.
Options resumed_options(const Options& given, const Checkpoint& c);

// The attempt limit of a run: --max-attempts when given, else the one the
// checkpoint it goes on from kept.
std::optional<std::uint64_t> attempt_limit_of(const Options& o, const Checkpoint* from);

// The checkpoint of where the form's last piece of the run asked by request
// stopped, with the time of all the pieces so far.
Checkpoint checkpoint_now(const HeadlessForm& form, const RunRequest& request, double seconds);

// Goes on with the run on the form from c, with c's options and the attempt
// limit given, as the run made at once would have gone on: the reset of a
// run, the start marked as a run marks it, the time so far, then the search
// and the end of the run, followed by observers.
void go_on_from(HeadlessForm& form, const Checkpoint& c, std::optional<std::uint64_t> attempt_limit,
                const RunObservers& observers);

}  // namespace pdc::cli
