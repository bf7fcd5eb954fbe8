// SPDX-License-Identifier: MIT
#include "cli/run/run_form.h"

#include <signal.h>

#include <chrono>
#include <utility>

#include "form/convert.h"
#include "search/shared_search.h"

namespace pdc::cli {

double clock_seconds() {
    using std::chrono::steady_clock;
    return std::chrono::duration<double>(steady_clock::now().time_since_epoch()).count();
}

RunForm::RunForm(std::optional<unsigned> threads, const Console& console, bool gradient)
    : clock_(console.clock ? console.clock : clock_seconds) {
    form_.degrade = gradient ? 1 : 0;
    FormLogic& logic = form_.logic();
    // Chosen before the load, so that the threads are started once.
    if (console.shared_search)
        logic.set_shared_search(console.shared_search(threads.value_or(0)));
    else if (threads)
        logic.set_search_threads(*threads);
    logic.form_load();
}

RunObservers RunForm::observers(const Watch& watch,
                                std::function<bool(std::uint64_t avance)> keep_going) const {
    RunObservers o;
    o.interrupt = watch.interrupt;
    if (watch.line)
        o.on_tick = [this, line = watch.line](std::uint64_t avance) {
            line->tick(avance, form_.logic().state().max_index, now());
        };
    o.keep_going = std::move(keep_going);
    return o;
}

Report RunForm::run(const RunRequest& request, const Watch& watch) {
    const RunObservers o = observers(watch);
    const double started = now();
    form_.logic().run(request, o);
    const double seconds = now() - started;
    return report(request, seconds, watch);
}

Report RunForm::report(const RunRequest& request, double seconds, const Watch& watch) const {
    const FormLogic& logic = form_.logic();
    const RunResult& r = logic.last_run();
    Report rep;
    rep.start = request.start;
    rep.target = r.target;
    rep.detection = request.detection;
    rep.ordering = request.ordering;
    rep.avance = r.avance;
    rep.recule = r.recule;
    // "indice max" shows the highest step the run reported; a run that
    // reports none (targets 0 and 1) leaves the "0" of the reset.
    rep.indice_max = r.max_index > 1 ? r.max_index : 0;
    rep.temps = time_text(logic.state().t_elapsed);
    rep.objectif = logic.state().run_stats.objectif;
    rep.days = logic.state().t_elapsed;
    rep.seconds = seconds;
    rep.stopped = r.stopped();
    // Only a signal (or the flag that stands for one) stops a run that does
    // not go on. With the signals caught, a flag raised without one is the
    // caller's to tell (StopSignals::stop).
    if (r.stopped_by_sink) rep.signal = watch.signals ? watch.signals->signal() : SIGINT;
    for (int n = 0; n < kSquares; ++n) {
        const CcaseNB& sq = r.cases[static_cast<std::size_t>(n)];
        rep.board[static_cast<std::size_t>(n)] = sq.free == kFalse ? sq.index : 0;
        rep.captions[static_cast<std::size_t>(n)] = form_.square(n).caption;
    }
    return rep;
}

}  // namespace pdc::cli
