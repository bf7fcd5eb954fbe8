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
    Module1& m = form.engine;
    m.form_load();
    if (o.threads) m.set_search_threads(*o.threads);
    if (o.max_attempts) m.attempt_limit = static_cast<double>(*o.max_attempts);
    form.setText(TextBox::Text2, o.target);
    m.label1_click(static_cast<std::int16_t>(o.start));
    m.command1_click();

    Report rep;
    rep.start = o.start;
    rep.target = round_to_int16_saturated(number_from_text(form.text(TextBox::Text2)));
    rep.detection = o.detection;
    rep.ordering = o.ordering;
    rep.avance = m.avance;
    rep.recule = m.recule;
    rep.indice_max = form.text(TextBox::Text1);
    rep.temps = form.text(TextBox::Temps);
    for (int n = 0; n < kSquares; ++n) {
        const CcaseNB& sq = m.cases[static_cast<std::size_t>(n)];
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
    return m.stopped_by_limit ? kExitLimit : kExitOk;
}

int open_tour(const Options& o, std::ostream& out, std::ostream& err) {
    const TourFileRead read = read_tour_file(*o.open);
    if (!read.tour) {
        err << "parcours-cli: " << read.message << '\n';
        return kExitFile;
    }
    // Replayed as "Ouvrir" replays it, to show the board as the window does.
    HeadlessForm form;
    form.engine.form_load();
    form.engine.reset_click();
    replay_record(form.engine, *read.tour);

    const TourRecord& t = *read.tour;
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
