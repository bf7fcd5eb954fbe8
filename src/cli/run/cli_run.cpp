// SPDX-License-Identifier: MIT
#include "cli/run/cli_run.h"

#include <cstdlib>
#include <optional>
#include <sstream>
#include <utility>

#include "checkpoint/checkpoint.h"
#include "cli/messages/messages.h"
#include "cli/options/cli_options.h"
#include "cli/options/same_file.h"
#include "cli/options/usage.h"
#include "cli/outputs/output.h"
#include "cli/outputs/report.h"
#include "cli/outputs/session.h"
#include "cli/process/interrupt.h"
#include "cli/run/checkpoint_file.h"
#include "cli/run/resume.h"
#include "cli/run/run_form.h"
#include "cli/run/run_watch.h"
#include "cli/run/survey.h"
#include "cli/version.h"
#include "form/convert.h"
#include "search/thread_count.h"
#include "ui/headless_form.h"
#include "ui/tour_actions.h"

namespace pdc::cli {

namespace {

// How the pieces of a run went.
struct Pieces {
    double seconds = 0;              // the time of all of them, the pieces before included
    bool given_up = false;           // the first checkpoint could not be written
    bool checkpoint_failed = false;  // the last checkpoint could not be written
};

// Runs the search asked by request on the form to its end, from its start or
// from a checkpoint, kept in its checkpoint: each piece of the run ends with
// a checkpoint, and the run goes on after one it was stopped for.
Pieces run_in_pieces(const Options& o, const RunRequest& request, const Checkpoint* from,
                     RunForm& runner, const Watch& watch, const Diagnostics& said) {
    HeadlessForm& form = runner.form();
    const double started = runner.now();
    const double before = from ? from->seconds : 0;
    CheckpointKeeper keeper(
        *o.checkpoint, static_cast<double>(o.checkpoint_every.value_or(kDefaultCheckpointEvery)),
        started);
    bool paused = false;  // the piece was stopped for its checkpoint
    const RunObservers observers = runner.observers(watch, [&](std::uint64_t) {
        paused = keeper.due(runner.now());
        return !paused;
    });
    if (from)
        go_on_from(form, *from, request.attempt_limit, observers);
    else
        form.logic().run(request, observers);
    Pieces pieces;
    for (;;) {
        pieces.seconds = before + (runner.now() - started);
        const bool goes_on =
            paused && form.logic().last_run().stopped_by_sink && !watch.interrupted();
        paused = false;
        const Checkpoint c = checkpoint_now(form, request, pieces.seconds);
        const auto written = keeper.write(c, runner.now());
        pieces.given_up = !written && goes_on && keeper.tries() == 1;
        // A failure that lasts is told once while the run goes on; the last
        // checkpoint's is always told, as it is what ends the run with 1.
        if (!written && (keeper.new_failure() || !goes_on)) {
            if (watch.line) watch.line->clear();
            const std::string told = file_error_message(written.error());
            said.say(pieces.given_up ? checkpoint_given_up_message(told)
                     : goes_on       ? checkpoint_goes_on_message(told)
                                     : checkpoint_last_message(told));
        }
        if (pieces.given_up || !goes_on || watch.interrupted()) break;
        go_on_from(form, c, request.attempt_limit, observers);
    }
    pieces.checkpoint_failed = keeper.failing();
    return pieces;
}

int search_and_report(const Options& given, std::ostream& out, const Diagnostics& said,
                      const Console& console, const StopSignals* signals) {
    // A resumed run takes its options from its checkpoint.
    std::optional<Checkpoint> from;
    Options o = given;
    if (given.resume) {
        auto read = read_checkpoint(*given.resume);
        if (!read) {
            said.say(checkpoint_read_message(read.error()));
            return kExitFile;
        }
        from = std::move(read).value();
        o = resumed_options(given, *from);
    }
    const Checkpoint* resumed = from ? &*from : nullptr;
    RunForm runner(o.threads, console, o.gradient);
    HeadlessForm& form = runner.form();
    RunRequest request;
    request.start = o.start();
    request.target = o.target();
    request.detection = o.detection();
    request.ordering = o.ordering();
    request.attempt_limit = attempt_limit_of(o, resumed);
    const RunWatch live(console, o.quiet, said.err, signals, runner, from ? from->avance : 0,
                        from ? from->seconds : 0);
    const Watch& watch = live.watch();
    Report rep;
    bool checkpoint_failed = false;
    if (o.checkpoint) {
        const Pieces pieces = run_in_pieces(o, request, resumed, runner, watch, said);
        live.clear_line();
        if (pieces.given_up) return kExitFile;
        checkpoint_failed = pieces.checkpoint_failed;
        rep = runner.report(request, pieces.seconds, watch);
    } else {
        rep = runner.run(request, watch);
        live.clear_line();
    }
    Session session(o, out, said);
    if (checkpoint_failed) session.failed();
    if (o.json)
        write_run_json(session.report_stream(), rep);
    else
        write_run_text(session.report_stream(), rep);
    if (o.save) {
        // The bytes "Enregistrer sous" writes after the same run.
        const auto file = encode_tour_file(
            tour_record_of(form.logic().state().cases, form.logic().state().run_stats));
        if (file)
            session.write(o.save, std::string(file->begin(), file->end()));
        else
            session.check(fail(format_error(FileAction::Write, *o.save, file.error())));
    }
    // The live display leaves the squares uncoloured; the gradient is the
    // replay's, as "Progression" shows it.
    if (o.gradient) form.logic().replay_last_run();
    session.write_picture(form, path_of(rep.board));
    const int status = session.status(rep.stopped ? kExitLimit : kExitOk);
    if (rep.signal == 0) return status;
    if (o.checkpoint && !checkpoint_failed) {
        // The checkpoint holds where the run was stopped: the way on is the
        // last word.
        said.say(stopped_message(rep.signal));
        return end_on_signal(said, rep.signal, resume_hint_message(said.program, *o.checkpoint));
    }
    return end_on_signal(said, rep.signal, stopped_message(rep.signal));
}

int open_tour(const Options& o, std::istream& in, std::ostream& out, const Diagnostics& said) {
    const auto read = read_tour_input(*o.open, in);
    if (!read) {
        said.say(file_error_message(read.error()));
        return kExitFile;
    }
    // Replayed as "Ouvrir" replays it, to show the board as the window does.
    HeadlessForm form;
    form.degrade = o.gradient ? 1 : 0;
    // A replay searches nothing: no helper thread is started for it.
    form.logic().set_search_threads(1);
    form.logic().form_load();
    form.logic().reset();
    replay_record(form.logic(), *read);

    const TourRecord& t = *read;
    TourReport rep;
    for (std::size_t n = 0; n < rep.board.size(); ++n) {
        rep.board[n] = t.squares[n];
        rep.captions[n] = form.square(static_cast<int>(n)).caption;
    }
    rep.temps = time_text(t.stats.temps);
    rep.days = t.stats.temps;
    rep.avance = t.stats.av;
    rep.recule = t.stats.rec;
    rep.objectif = t.stats.objectif;
    rep.target = objective_number(t.stats.objectif);

    Session session(o, out, said);
    if (o.json)
        write_tour_json(session.report_stream(), rep);
    else
        write_tour_text(session.report_stream(), rep);
    session.write_picture(form, path_of(rep.board));
    return session.status(kExitOk);
}

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, const Console& console) {
    const Diagnostics said{program_name(console.program), err};
    const auto parsed = parse(args, console.program);
    const auto refuse = [&](const UsageError& e) {
        said.say(usage_message(e, console.program));
        return kExitUsage;
    };
    if (!parsed) return refuse(parsed.error());
    const Options& o = *parsed;
    if (o.help || o.version) {
        if (o.help)
            out << usage(console.program);
        else
            out << program_name(console.program) << ' ' << kVersion << '\n';
        const auto written = check_stream(out);
        if (written) return kExitOk;
        said.say(file_error_message(written.error()));
        return kExitFile;
    }
    if (const auto fault = same_file_fault(o, console.standard_output)) return refuse(*fault);
    if (o.open && *o.open == kStdStream && console.input_terminal)
        return refuse(UsageError{UsageFault::InputIsTerminal, {}, kStdStream, {}});
    // From here until every output is written, a signal stops the run and
    // waits for the file being written.
    std::optional<StopSignals> signals;
    if (console.catch_signals) signals.emplace();
    int status = 0;
    if (o.open) {
        status = open_tour(o, in, out, said);
    } else {
        // The thread count the window would take from the variable: one that
        // is not a count is ignored there, and said here.
        if (const char* threads = std::getenv("PARCOURS_THREADS");
            threads && !o.threads && !thread_count::threads_from_env(threads))
            said.say(threads_variable_message(threads));
        const StopSignals* stop = signals ? &*signals : nullptr;
        status = is_survey(o) ? run_survey(o, out, said, console, stop)
                              : search_and_report(o, out, said, console, stop);
    }
    // A signal that came once the run had ended still decides the status.
    const int late = signals ? signals->signal() : 0;
    if (late == 0 || status == exit_status_of(late)) return status;
    return end_on_signal(said, late, late_signal_message(late));
}

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
    return run(args, in, out, err, Console{});
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::istringstream nothing;
    return run(args, nothing, out, err);
}

}  // namespace pdc::cli
