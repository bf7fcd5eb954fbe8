// SPDX-License-Identifier: MIT
#include "cli/run/resume.h"

#include "form/convert.h"

namespace pdc::cli {

Options resumed_options(const Options& given, const Checkpoint& c) {
    Options o = given;
    // One-element lists replace whatever given held, so a resumed run is a single run.
    // max_attempts stays as given, which lets attempt_limit_of tell a new limit from the kept one.
    o.starts = {c.start};
    o.targets = {c.objectif};
    o.detections = {c.detection};
    o.orderings = {c.ordering};
    o.checkpoint = given.resume;
    return o;
}

std::optional<std::uint64_t> attempt_limit_of(const Options& o, const Checkpoint* from) {
    if (o.max_attempts) return attempt_limit_given(o.max_attempts);
    // With 5000 kept and no option given, the limit is 5000; a fresh run has a null from and gets
    // none.
    return from ? from->max_attempts : std::nullopt;
}

Checkpoint checkpoint_now(const HeadlessForm& form, const RunRequest& request, double seconds) {
    // The target text is read from the form's box, not from request.
    return checkpoint_of(form.logic().last_run(), request.detection, request.ordering,
                         request.start, form.text(TextBox::Target), request.attempt_limit, seconds);
}

void go_on_from(HeadlessForm& form, const Checkpoint& c, std::optional<std::uint64_t> attempt_limit,
                const RunObservers& observers) {
    const Module1 board = board_of(c);
    RunRequest request;
    request.start = c.start;
    request.target = c.objectif;
    request.detection = c.detection;
    request.ordering = c.ordering;
    // Not c.max_attempts, which a newly given limit may have replaced.
    request.attempt_limit = attempt_limit;
    // The time so far is passed in days: 43200 seconds become 0.5.
    form.logic().resume_run(request, board.cases, input_of(c), c.seconds / kSecondsPerDay,
                            observers);
}

}  // namespace pdc::cli
