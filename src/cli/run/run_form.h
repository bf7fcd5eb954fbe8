// SPDX-License-Identifier: MIT
#pragma once
// RunForm: the headless form that makes every run of one call, one after the
// other. Its helper threads are started once, when it loads; each run is then
// asked of its logic as a single call asks for it, so that a run of a survey
// gives exactly what the call for that run alone gives.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "cli/outputs/report.h"
#include "cli/process/console.h"
#include "cli/process/interrupt.h"
#include "cli/process/progress_line.h"
#include "ui/headless_form.h"

namespace pdc::cli {

// How a run is watched while it goes.
struct Watch {
    ProgressLine* line = nullptr;  // fed the run's time ticks, if any
    const std::atomic<bool>* interrupt = nullptr;
    const StopSignals* signals = nullptr;  // what raises interrupt, when signals do

    bool interrupted() const {
        return interrupt != nullptr && interrupt->load(std::memory_order_relaxed);
    }
};

// The steady clock in seconds, for the elapsed time and the progress line.
double clock_seconds();

class RunForm {
public:
    // threads: --threads, or none for the default; gradient: the display
    // dialog's gradient box, read once as the form loads.
    RunForm(std::optional<unsigned> threads, const Console& console, bool gradient);
    RunForm(const RunForm&) = delete;
    RunForm& operator=(const RunForm&) = delete;

    // Makes the run on the form and tells what it gave.
    Report run(const RunRequest& request, const Watch& watch);

    // The same in its steps, for a run made in pieces (cli/run/resume.h): the
    // observers of each piece, watch's and keep_going; what the run the form
    // has ended gave, with the time of all its pieces.
    RunObservers observers(const Watch& watch,
                           std::function<bool(std::uint64_t avance)> keep_going = {}) const;
    Report report(const RunRequest& request, double seconds, const Watch& watch) const;

    HeadlessForm& form() { return form_; }
    unsigned threads() const { return form_.logic().search_threads(); }
    // The console's steady clock, in seconds.
    double now() const { return clock_(); }

private:
    HeadlessForm form_;
    std::function<double()> clock_;
};

}  // namespace pdc::cli
