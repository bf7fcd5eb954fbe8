// SPDX-License-Identifier: MIT
#include "cli/run/survey.h"

#include <signal.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cli/messages/messages.h"
#include "cli/outputs/csv.h"
#include "cli/outputs/heatmap.h"
#include "cli/outputs/report.h"
#include "cli/outputs/session.h"
#include "cli/process/interrupt.h"
#include "cli/run/run_watch.h"
#include "form/convert.h"

namespace pdc::cli {

namespace {
// The heat map's row of each target: a text given again shares the row of
// its first time, as a square given again shares its board's square, so that
// a long list of repeated targets draws no more boards than it has texts.
std::vector<std::size_t> target_rows(const std::vector<std::string>& targets) {
    std::unordered_map<std::string_view, std::size_t> first;
    std::vector<std::size_t> rows;
    rows.reserve(targets.size());
    for (const std::string& target : targets)
        rows.push_back(first.try_emplace(target, first.size()).first->second);
    return rows;
}
}  // namespace

std::vector<SurveyRun> survey_runs(const Options& o) {
    const std::vector<std::size_t> rows = target_rows(o.targets);
    const std::size_t sets = o.detections.size() * o.orderings.size();
    std::vector<SurveyRun> runs;
    for (const int start : o.starts)
        for (std::size_t t = 0; t < o.targets.size(); ++t) {
            std::size_t board = rows[t] * sets;
            for (const bool detection : o.detections)
                for (const bool ordering : o.orderings) {
                    RunRequest request;
                    request.start = start;
                    request.target = o.targets[t];
                    request.detection = detection;
                    request.ordering = ordering;
                    request.attempt_limit = attempt_limit_given(o.max_attempts);
                    runs.push_back({request, board++});
                }
        }
    return runs;
}

bool is_survey(const Options& o) {
    const std::size_t runs =
        o.starts.size() * o.targets.size() * o.detections.size() * o.orderings.size();
    return runs > 1 || o.csv || o.heatmap;
}

namespace {

// The text table: one line per run, in the window's words.
struct Column {
    const char* title;
    std::size_t width;
    bool right;  // numbers are aligned on the right
};
constexpr std::array<Column, 9> kColumns = {{{"start", 5, false},
                                             {"target", 6, true},
                                             {"detection", 9, false},
                                             {"ordering", 8, false},
                                             {"avance", 16, true},
                                             {"recule", 16, true},
                                             {"indice max", 10, true},
                                             {"temps", 8, false},
                                             {"stopped", 0, false}}};

void write_table_line(std::ostream& out, const std::array<std::string, 9>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Column& c = kColumns[i];
        const std::string pad(cells[i].size() < c.width ? c.width - cells[i].size() : 0, ' ');
        if (i) line += "  ";
        line += c.right ? pad + cells[i] : cells[i] + pad;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
}

void write_table_header(std::ostream& out) {
    std::array<std::string, 9> titles;
    for (std::size_t i = 0; i < titles.size(); ++i) titles[i] = kColumns[i].title;
    write_table_line(out, titles);
}

void write_table_row(std::ostream& out, const Report& r) {
    auto on_off = [](bool b) { return b ? "on" : "off"; };
    const std::string stopped = r.stopped ? stop_cause(r) : "";
    write_table_line(out, {square_name(r.start), std::to_string(r.target), on_off(r.detection),
                           on_off(r.ordering), to_text(r.avance), to_text(r.recule),
                           std::to_string(r.indice_max), r.temps, stopped});
}

// How the runs are written: with several runs a line or a row each, with one
// run its report as a single call writes it (or its row of CSV).
class Writer {
public:
    Writer(const Options& o, std::size_t runs, std::ostream& out)
        : o_(o), several_(runs > 1), out_(out) {
        if (o.csv)
            write_csv_header(out);
        else if (several_ && !o.json)
            write_table_header(out);
    }
    void write(const Report& r) {
        if (o_.csv)
            write_csv_row(out_, r, o_.max_attempts);
        else if (o_.json)
            write_run_json(out_, r, several_ ? o_.max_attempts : std::nullopt);
        else if (several_)
            write_table_row(out_, r);
        else
            write_run_text(out_, r);
        // Each run goes out as it ends, for a pipe to see it.
        out_.flush();
    }

private:
    const Options& o_;
    bool several_;
    std::ostream& out_;
};

// The boards of the heat map, filled in run by run.
class HeatMapBuilder {
public:
    explicit HeatMapBuilder(const Options& o) {
        map_.columns = o.detections.size() * o.orderings.size();
        const std::vector<std::size_t> rows = target_rows(o.targets);
        for (std::size_t t = 0; t < o.targets.size(); ++t) {
            if (rows[t] * map_.columns != map_.boards.size()) continue;  // given before
            for (const bool detection : o.detections)
                for (const bool ordering : o.orderings)
                    map_.boards.push_back({o.targets[t], detection, ordering, {}});
        }
    }
    void add(const SurveyRun& run, const Report& r) {
        HeatBoard& b = map_.boards[run.board];
        HeatSquare& sq = b.squares[static_cast<std::size_t>(r.start)];
        // A square given twice shows its first run.
        if (sq.run) return;
        sq = {true, r.avance, r.recule, r.indice_max, r.days, r.stopped, stop_cause(r)};
        const std::string read = std::to_string(r.target);
        if (run.request.target == b.target && read != b.target)
            b.target += " (read as " + read + ')';
    }
    const HeatMap& map() const { return map_; }

private:
    HeatMap map_;
};

}  // namespace

int run_survey(const Options& o, std::ostream& out, const Diagnostics& said, const Console& console,
               const StopSignals* signals) {
    const std::vector<SurveyRun> runs = survey_runs(o);
    RunForm runner(o.threads, console, false);
    const RunWatch live(console, o.quiet, said.err, signals, runner);
    const Watch& watch = live.watch();

    Session session(o, out, said);
    std::ostream& report = session.report_stream();
    Writer writer(o, runs.size(), report);
    HeatMapBuilder heat(o);
    std::size_t done = 0;
    bool limited = false;
    bool interrupted = false;
    int signal = 0;  // the signal that stopped the run under way
    for (const SurveyRun& run : runs) {
        if (watch.line) watch.line->next_run(done, runs.size(), runner.now());
        const Report r = runner.run(run.request, watch);
        ++done;
        // The line is erased before a report goes to the same terminal.
        live.clear_line();
        writer.write(r);
        heat.add(run, r);
        limited = limited || (r.stopped && r.signal == 0);
        // A Ctrl-C that came during a run too short to tick ends the survey
        // after it.
        if (r.signal != 0) signal = r.signal;
        interrupted = r.signal != 0 || watch.interrupted();
        // Nothing reads the rest once the report cannot be written.
        if (interrupted || !report) break;
    }
    if (o.heatmap) session.write(o.heatmap, heatmap_svg(heat.map()));
    const int status = session.status(limited ? kExitLimit : kExitOk);
    if (!interrupted) return status;
    // A signal that came during a run too short to tick stops the survey
    // after it: the first one that came.
    if (signal == 0 && signals) signal = signals->signal();
    // Stopped with no signal while they are caught: the caller says why.
    if (signal == 0 && signals) return status;
    if (signal == 0) signal = SIGINT;
    return end_on_signal(said, signal, survey_stopped_message(signal, done, runs.size()));
}

}  // namespace pdc::cli
