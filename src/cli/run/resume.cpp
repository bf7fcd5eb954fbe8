// SPDX-License-Identifier: MIT
#include "cli/run/resume.h"

#include "form/colour.h"

namespace pdc::cli {

namespace {
constexpr double kSecondsPerDay = 86400;
}  // namespace

Options resumed_options(const Options& given, const Checkpoint& c) {
    Options o = given;
    o.starts = {c.start};
    o.targets = {c.objectif};
    o.detections = {c.detection};
    o.orderings = {c.ordering};
    o.checkpoint = given.resume;
    return o;
}

std::optional<std::uint64_t> attempt_limit_of(const Options& o, const Checkpoint* from) {
    if (o.max_attempts) return attempt_limit_given(o.max_attempts);
    return from ? from->max_attempts : std::nullopt;
}

Checkpoint checkpoint_now(const HeadlessForm& form, const Options& o, double seconds) {
    const FormLogic& m = form.engine;
    return checkpoint_of(m.last_run(), o.detection(), o.ordering(), o.start(),
                         form.text(TextBox::Target), m.attempt_limit, seconds);
}

void go_on_from(HeadlessForm& form, const Checkpoint& c) {
    const Module1 board = board_of(c);
    // The reset of "Begin simulation": the tables of the ordering box, which
    // holds the checkpoint's ordering, and the squares emptied.
    form.engine.reset_click();
    form.setForeColor(c.start, kRed);
    form.engine.resume_run(board.cases, input_of(c), c.objectif, c.seconds / kSecondsPerDay);
}

}  // namespace pdc::cli
