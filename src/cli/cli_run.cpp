// SPDX-License-Identifier: MIT
#include "cli/cli_run.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iomanip>
#include <optional>
#include <sstream>
#include <utility>

#include "cli/cli_options.h"
#include "cli/interrupt.h"
#include "cli/messages.h"
#include "cli/output.h"
#include "cli/progress_line.h"
#include "cli/report.h"
#include "cli/run_form.h"
#include "cli/session.h"
#include "cli/survey.h"
#include "cli/version.h"
#include "form/convert.h"
#include "search/shared_search.h"
#include "search/thread_count.h"
#include "ui/headless_form.h"
#include "ui/tour_actions.h"

namespace pdc::cli {

namespace {

// The run of a single call, with its progress line.
Report search(const Options& o, RunForm& runner, std::ostream* progress,
              const std::atomic<bool>* interrupt) {
    std::optional<ProgressLine> line;
    if (progress) line.emplace(*progress, runner.threads(), clock_seconds());
    const Report rep = runner.run({o.start, o.target, o.detection, o.ordering, o.max_attempts},
                                  {line ? &*line : nullptr, interrupt});
    if (line) line->clear();
    return rep;
}

int search_and_report(const Options& o, std::ostream& out, std::ostream& err,
                      const Console& console) {
    RunForm runner(o.threads, console, o.gradient);
    HeadlessForm& form = runner.form();
    std::optional<SigintStop> sigint;
    if (console.catch_sigint) sigint.emplace();
    const Report rep = search(o, runner, console.terminal && !o.quiet ? &err : nullptr,
                              sigint ? &sigint->flag() : console.interrupt);
    // From here on a Ctrl-C ends the command as it would any other.
    sigint.reset();
    Session session(o, out, err);
    if (o.json)
        write_run_json(session.report_stream(), rep);
    else
        write_run_text(session.report_stream(), rep);
    if (o.save) {
        // The bytes "Enregistrer sous" writes after the same run.
        const auto file = encode_tour_file(
            tour_record_of(form.engine.state().cases, form.engine.state().run_stats));
        if (file)
            session.write(o.save, std::string(file->begin(), file->end()));
        else
            session.check(fail(format_error(FileAction::Write, *o.save, file.error())));
    }
    // The live display leaves the squares uncoloured; the gradient is the
    // replay's, as "Progression" shows it.
    if (o.gradient) form.engine.progress_click();
    session.write_picture(form, path_of(rep.board));
    const int status = session.status(rep.stopped ? kExitLimit : kExitOk);
    if (!rep.interrupted) return status;
    // Told last, after the report and whatever failed; it decides the status.
    err << "parcours-cli: " << tr("interrupted: what the run had reached is shown") << '\n';
    return kExitInterrupted;
}

int open_tour(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    const auto read = read_tour_input(*o.open, in);
    if (!read) {
        err << "parcours-cli: " << file_error_message(read.error()) << '\n';
        return kExitFile;
    }
    // Replayed as "Ouvrir" replays it, to show the board as the window does.
    HeadlessForm form;
    form.degrade = o.gradient ? 1 : 0;
    // A replay searches nothing: no helper thread is started for it.
    form.engine.set_search_threads(1);
    form.engine.form_load();
    form.engine.reset_click();
    replay_record(form.engine, *read);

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

    Session session(o, out, err);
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
    const auto parsed = parse(args);
    const auto refuse = [&err](const UsageError& e) {
        err << "parcours-cli: " << usage_message(e) << '\n';
        return kExitUsage;
    };
    if (!parsed) return refuse(parsed.error());
    const Options& o = *parsed;
    if (o.help || o.version) {
        if (o.help)
            out << usage();
        else
            out << "parcours-cli " << kVersion << '\n';
        const auto written = check_stream(out);
        if (written) return kExitOk;
        err << "parcours-cli: " << file_error_message(written.error()) << '\n';
        return kExitFile;
    }
    if (o.open) {
        if (*o.open == kStdStream && console.input_terminal)
            return refuse(UsageError{UsageFault::InputIsTerminal, "--open", kStdStream, {}});
        return open_tour(o, in, out, err);
    }
    // The thread count the window would take from the variable: one that is
    // not a count is ignored there, and said here.
    if (const char* threads = std::getenv("PARCOURS_THREADS");
        threads && !o.threads && !thread_count::threads_from_env(threads))
        err << "parcours-cli: " << threads_variable_message(threads) << '\n';
    if (is_survey(o)) return run_survey(o, out, err, console);
    return search_and_report(o, out, err, console);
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
