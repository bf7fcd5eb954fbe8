// SPDX-License-Identifier: MIT
#pragma once
// A survey: several runs in one call, one after the other on one form (and
// its threads), each exactly the run the call for it alone makes. The runs
// go in a fixed order: each start square of --start, then each text of
// --target, then detection off and on, then ordering off and on. Each run is
// written as it ends, as a line of JSON (JSON Lines), a row of CSV, or a
// line of a text table; the heat map of --heatmap is drawn at the end.

#include <cstddef>
#include <ostream>
#include <vector>

#include "cli/messages/messages.h"
#include "cli/options/cli_options.h"
#include "cli/process/console.h"
#include "cli/process/interrupt.h"
#include "cli/run/run_form.h"

namespace pdc::cli {

struct SurveyRun {
    RunRequest request;
    std::size_t board = 0;  // the board of the heat map: its target and option set
};

// The runs of the options in the order they are made.
std::vector<SurveyRun> survey_runs(const Options& o);

// Whether the call is a survey: several runs, or an output that only a
// survey writes (--csv, --heatmap), for one run too.
bool is_survey(const Options& o);

// Makes the runs and writes them; the exit status, as for a single run.
// signals: what stops the run under way, when the command catches them.
// Its messages are said through said.
int run_survey(const Options& o, std::ostream& out, const Diagnostics& said, const Console& console,
               const StopSignals* signals);

}  // namespace pdc::cli
