#include "cli/cli_run.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <utility>

#include "cli/cli_options.h"
#include "cli/report.h"
#include "form/convert.h"
#include "ui/headless_form.h"
#include "ui/tour_actions.h"

namespace pdc::cli {

namespace {
constexpr const char* kVersion = "parcours-cli 1.0.0";

int search(const Options& o, std::ostream& out, std::ostream& err) {
    HeadlessForm form;
    form.setCheckValue(CheckBox::Intelligent, o.detection ? 1 : 0);
    form.setCheckValue(CheckBox::Excentre, o.ordering ? 1 : 0);
    FormLogic& m = form.engine;
    m.form_load();
    if (o.threads) m.set_search_threads(*o.threads);
    if (o.max_attempts)
        m.attempt_limit = static_cast<std::uint64_t>(std::max<std::int64_t>(*o.max_attempts, 0));
    form.setText(TextBox::Text2, o.target);
    m.label1_click(static_cast<std::int16_t>(o.start));
    m.command1_click();
    const RunResult& r = m.last_run();

    Report rep;
    rep.start = o.start;
    rep.target = r.target;
    rep.detection = o.detection;
    rep.ordering = o.ordering;
    rep.avance = static_cast<double>(r.avance);
    rep.recule = static_cast<double>(r.recule);
    // "indice max" shows the highest step the run reported; a run that
    // reports none (targets 0 and 1) leaves the "0" of the reset.
    rep.indice_max = r.max_index > 1 ? r.max_index : 0;
    rep.temps = time_text(m.t_elapsed);
    for (int n = 0; n < kSquares; ++n) {
        const CcaseNB& sq = r.cases[static_cast<std::size_t>(n)];
        rep.board[static_cast<std::size_t>(n)] = sq.free == kFalse ? sq.index : 0;
        rep.captions[static_cast<std::size_t>(n)] = form.square(n).caption;
    }
    if (o.json)
        write_run_json(out, rep);
    else
        write_run_text(out, rep);
    if (o.save) {
        // The window's own handler, so the file is the one "Enregistrer sous"
        // writes after the same run. The run above is printed either way.
        form.next_file_name = *o.save;
        f_save_as_click(m);
        if (!form.file_errors.empty()) {
            err << "parcours-cli: " << form.file_errors.front() << '\n';
            return kExitFile;
        }
    }
    return r.stopped_by_limit ? kExitLimit : kExitOk;
}

int open_tour(const Options& o, std::ostream& out, std::ostream& err) {
    const Result<TourRecord> read = read_tour_file(*o.open);
    if (!read) {
        err << "parcours-cli: " << read.error() << '\n';
        return kExitFile;
    }
    // Replayed as "Ouvrir" replays it, to show the board as the window does.
    HeadlessForm form;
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
    rep.avance = t.stats.av;
    rep.recule = t.stats.rec;
    rep.objectif = t.stats.objectif;
    if (o.json)
        write_tour_json(out, rep);
    else
        write_tour_text(out, rep);
    return kExitOk;
}
}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParseResult parsed = parse(args);
    if (!parsed.error.empty()) {
        err << "parcours-cli: " << parsed.error << '\n';
        return kExitUsage;
    }
    const Options& o = parsed.options;
    if (o.help) {
        out << usage();
        return kExitOk;
    }
    if (o.version) {
        out << kVersion << '\n';
        return kExitOk;
    }
    if (o.open) return open_tour(o, out, err);
    return search(o, out, err);
}

}  // namespace pdc::cli
