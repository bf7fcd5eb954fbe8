// SPDX-License-Identifier: MIT
#pragma once
// RunWatch: how the runs of one call are watched, set up in one place for a
// single run, a resumed one and a survey: the progress line on the
// console's terminal (unless --quiet), fitted to the terminal's width as it
// changes and its figures grouped as the user's locale groups them, and what
// stops a run (the signals the command catches, or the console's flag).

#include <cstdint>
#include <optional>
#include <ostream>

#include "cli/process/console.h"
#include "cli/process/interrupt.h"
#include "cli/process/progress_line.h"
#include "cli/process/terminal.h"
#include "cli/run/run_form.h"

namespace pdc::cli {

class RunWatch {
public:
    // runner: the form of the runs, whose threads the line counts and whose
    // clock starts it (read only when there is a line, so that a clock
    // of the tests sees the reads of the run alone); avance_before and
    // seconds_before: what the pieces of a resumed run made and took before
    // this one.
    RunWatch(const Console& console, bool quiet, std::ostream& err, const StopSignals* signals,
             const RunForm& runner, std::uint64_t avance_before = 0, double seconds_before = 0);
    RunWatch(const RunWatch&) = delete;
    RunWatch& operator=(const RunWatch&) = delete;

    const Watch& watch() const { return watch_; }
    // Erases the progress line, if one is drawn, before something else is
    // written to the terminal.
    void clear_line() const {
        if (watch_.line) watch_.line->clear();
    }

private:
    std::optional<TerminalWidth> width_;
    std::optional<ProgressLine> line_;
    Watch watch_;
};

}  // namespace pdc::cli
