// SPDX-License-Identifier: MIT
#include "cli/cli_run.h"

#include <algorithm>
#include <array>
#include <chrono>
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
#include "cli/svg.h"
#include "cli/version.h"
#include "form/convert.h"
#include "search/shared_search.h"
#include "search/thread_count.h"
#include "ui/headless_form.h"
#include "ui/tour_actions.h"

namespace pdc::cli {

namespace {

// How a run is watched while it goes.
struct Watch {
    std::ostream* progress = nullptr;  // where the progress line goes, if anywhere
    const std::atomic<bool>* interrupt = nullptr;
};

double clock_seconds() {
    using std::chrono::steady_clock;
    return std::chrono::duration<double>(steady_clock::now().time_since_epoch()).count();
}

Report search(const Options& o, HeadlessForm& form, const Watch& watch, const Console& console) {
    form.setCheckValue(CheckBox::EarlyDetection, o.detection ? 1 : 0);
    form.setCheckValue(CheckBox::Ordering, o.ordering ? 1 : 0);
    FormLogic& m = form.engine;
    // Chosen before the load, so that the threads are started once.
    if (console.shared_search)
        m.set_shared_search(console.shared_search(o.threads.value_or(0)));
    else if (o.threads)
        m.set_search_threads(*o.threads);
    m.form_load();
    if (o.max_attempts)
        m.attempt_limit = static_cast<std::uint64_t>(std::max<std::int64_t>(*o.max_attempts, 0));
    form.setText(TextBox::Target, o.target);
    m.label1_click(static_cast<std::int16_t>(o.start));
    std::optional<ProgressLine> line;
    if (watch.progress) {
        line.emplace(*watch.progress, m.search_threads(), clock_seconds());
        m.on_tick = [&line](std::uint64_t avance) { line->tick(avance, clock_seconds()); };
    }
    m.interrupt = watch.interrupt;
    m.command1_click();
    m.interrupt = nullptr;
    m.on_tick = nullptr;
    if (line) line->clear();
    const RunResult& r = m.last_run();

    Report rep;
    rep.start = o.start;
    rep.target = r.target;
    rep.detection = o.detection;
    rep.ordering = o.ordering;
    rep.avance = r.avance;
    rep.recule = r.recule;
    // "indice max" shows the highest step the run reported; a run that
    // reports none (targets 0 and 1) leaves the "0" of the reset.
    rep.indice_max = r.max_index > 1 ? r.max_index : 0;
    rep.temps = time_text(m.state().t_elapsed);
    rep.objectif = m.state().run_stats.objectif;
    rep.days = m.state().t_elapsed;
    rep.stopped = r.stopped();
    rep.interrupted = r.stopped_by_sink;
    for (int n = 0; n < kSquares; ++n) {
        const CcaseNB& sq = r.cases[static_cast<std::size_t>(n)];
        rep.board[static_cast<std::size_t>(n)] = sq.free == kFalse ? sq.index : 0;
        rep.captions[static_cast<std::size_t>(n)] = form.square(n).caption;
    }
    return rep;
}

// What one invocation writes, and how it went so far.
class Session {
public:
    Session(const Options& o, std::ostream& out, std::ostream& err) : o_(o), out_(out), err_(err) {}

    // Where the report goes: standard output, unless a file goes there.
    std::ostream& report_stream() const {
        const bool taken = o_.save == kStdStream || o_.svg == kStdStream;
        return taken ? err_ : out_;
    }
    // Tells a failure on stderr; the command goes on with what it can do.
    void check(const Result<void, FileError>& r) {
        if (r) return;
        err_ << "parcours-cli: " << file_error_message(r.error()) << '\n';
        failed_ = true;
    }
    void write(const std::optional<std::string>& name, const std::string& text) {
        if (!name) return;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        const auto written = write_output(*name, {bytes, text.size()}, out_);
        if (!written && *name == kStdStream) stdout_told_ = true;
        check(written);
    }
    // The picture of the board as the form shows it now.
    void write_picture(const HeadlessForm& form, const std::vector<int>& path) {
        if (!o_.svg) return;
        Picture p;
        for (int n = 0; n < kSquares; ++n) {
            const HeadlessForm::Square& sq = form.square(n);
            p.squares[static_cast<std::size_t>(n)] = {sq.caption, sq.fore, sq.back};
        }
        p.path = path;
        write(o_.svg, svg_of(p));
    }
    // The exit status: when_done, unless something could not be written.
    // A report that went to standard error counts as much as one on
    // standard output; its failure cannot be told there, but the status says it.
    int status(int when_done) {
        if (!stdout_told_) check(check_stream(out_));
        if (&report_stream() == &err_ && !err_.flush()) failed_ = true;
        return failed_ ? kExitFile : when_done;
    }

private:
    const Options& o_;
    std::ostream& out_;
    std::ostream& err_;
    bool failed_ = false;
    bool stdout_told_ = false;  // a failure on standard output was reported
};

int search_and_report(const Options& o, std::ostream& out, std::ostream& err,
                      const Console& console) {
    HeadlessForm form;
    form.degrade = o.gradient ? 1 : 0;
    Watch watch;
    if (console.terminal && !o.quiet) watch.progress = &err;
    std::optional<SigintStop> sigint;
    if (console.catch_sigint) sigint.emplace();
    watch.interrupt = sigint ? &sigint->flag() : console.interrupt;
    const Report rep = search(o, form, watch, console);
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
