// SPDX-License-Identifier: MIT
#include "cli/run/run_watch.h"

namespace pdc::cli {

RunWatch::RunWatch(const Console& console, bool quiet, std::ostream& err,
                   const StopSignals* signals, const RunForm& runner, std::uint64_t avance_before,
                   double seconds_before) {
    if (console.terminal && !quiet) {
        width_.emplace(console.terminal_fd);
        line_.emplace(console.terminal_stream ? *console.terminal_stream : err, runner.threads(),
                      runner.now(), 0, avance_before, seconds_before);
        line_->follow([this] { return width_->columns(); });
        // The environment's LC_NUMERIC, for this line only: the report, the
        // JSON and the files keep their figures whole.
        line_->group_digits(digit_grouping(""));
    }
    watch_ = {line_ ? &*line_ : nullptr, signals ? &signals->flag() : console.interrupt, signals};
}

}  // namespace pdc::cli
