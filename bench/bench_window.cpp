// SPDX-License-Identifier: MIT
// What the window adds to a run, measured on the platform it is started on
// (a real X server under xvfb-run in CI and in docs/performance.md):
//  - the plain run in Form1 without live display against the same run on
//    the headless form, side by side in one benchmark: what the window costs,
//    its turns of the event loop at the time refreshes included (the label
//    says whether it stays within 1.2 times the headless run);
//  - the defaults run from its hardest start square with live display;
//  - one square refresh (caption, repaint, flushed) against a plain QLabel
//    setText + repaint of the same size and font;
//  - what showing the counters costs a long run at each turn of the window:
//    "avance" and "recule" written and painted with new numbers, and that
//    cost as a share of the time between two turns.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <chrono>
#include <memory>
#include <string>

#include "board/module1.h"
#include "gui/desktop.h"
#include "gui/form1.h"
#include "gui/square_label.h"
#include "gui/stay_alive.h"
#include "ui/headless_form.h"

namespace {

using pdc::CheckBox;
using pdc::TextBox;

struct Options {
    int start;
    bool detection;
    bool ordering;
    bool live;
};

void prepare(pdc::FormOps& f, const Options& o) {
    f.setCheckValue(CheckBox::EarlyDetection, o.detection ? 1 : 0);
    f.setCheckValue(CheckBox::Ordering, o.ordering ? 1 : 0);
    f.setCheckValue(CheckBox::LiveDisplay, o.live ? 1 : 0);
    f.setText(TextBox::Target, "64");
}

std::unique_ptr<pdc::Form1> shown_window() {
    auto f = std::make_unique<pdc::Form1>();
    f->pause = [](int) {};
    f->show();
    QApplication::processEvents();
    return f;
}

// Seconds and forward attempts of one run on a headless form.
std::pair<double, double> headless_run(const Options& o) {
    pdc::HeadlessForm h;
    h.logic().form_load();
    prepare(h, o);
    h.logic().label1_click(static_cast<std::int16_t>(o.start));
    QElapsedTimer t;
    t.start();
    h.logic().command1_click();
    return {static_cast<double>(t.nsecsElapsed()) / 1e9,
            static_cast<double>(h.logic().state().avance)};
}

std::pair<double, double> window_run(pdc::Form1& f, const Options& o) {
    prepare(f.ops(), o);
    f.label1_click(o.start);
    QElapsedTimer t;
    t.start();
    f.command1_click();
    QApplication::processEvents();
    return {static_cast<double>(t.nsecsElapsed()) / 1e9,
            static_cast<double>(f.logic().state().avance)};
}

void ns_per_attempt(benchmark::State& state, const char* name, double seconds, double attempts) {
    state.counters[name] = benchmark::Counter(seconds * 1e9 / attempts);
}

// The plain run, A1 to 64, "affichage TR" unticked: window and headless form.
void window_plain_unticked(benchmark::State& state) {
    const Options o{0, false, false, false};
    auto f = shown_window();
    // One run of each first, so that neither pays for what a program does
    // once (fonts and glyphs, the helper threads' first wake-up).
    headless_run(o);
    window_run(*f, o);
    double window_s = 0, headless_s = 0, attempts = 0;
    for (auto _ : state) {
        const auto [hs, ha] = headless_run(o);
        const auto [ws, wa] = window_run(*f, o);
        headless_s += hs;
        window_s += ws;
        attempts += wa;
        if (ha != wa) state.SkipWithError("window and headless runs differ");
    }
    ns_per_attempt(state, "window_ns_per_avance", window_s, attempts);
    ns_per_attempt(state, "headless_ns_per_avance", headless_s, attempts);
    state.counters["window_over_headless"] = window_s / headless_s;
    state.SetLabel(window_s <= 1.2 * headless_s ? "within 1.2x headless" : "over 1.2x headless");
}

// The start square whose defaults run (both options, target 64) takes the
// most forward attempts.
int hardest_default_start() {
    int best = 0;
    double most = -1;
    for (int s = 0; s < 64; ++s) {
        const double a = headless_run({s, true, true, false}).second;
        if (a > most) {
            most = a;
            best = s;
        }
    }
    return best;
}

// The defaults run from its hardest square with live display, every square
// painted as the knight moves.
void window_defaults_live(benchmark::State& state) {
    const Options o{hardest_default_start(), true, true, true};
    auto f = shown_window();
    double window_s = 0, headless_s = 0, attempts = 0;
    for (auto _ : state) {
        const auto [ws, wa] = window_run(*f, o);
        const auto [hs, ha] = headless_run(o);
        window_s += ws;
        headless_s += hs;
        attempts += wa;
        if (ha != wa) state.SkipWithError("window and headless runs differ");
    }
    state.SetLabel("start square " + std::to_string(o.start));
    ns_per_attempt(state, "window_ns_per_avance", window_s, attempts);
    ns_per_attempt(state, "headless_ns_per_avance", headless_s, attempts);
}

// One square refresh of the board against a QLabel of the same size and
// font, alternating, the caption changing every time as in a live run.
void square_refresh_vs_qlabel(benchmark::State& state) {
    auto f = shown_window();
    auto* square = f->findChild<pdc::SquareLabel*>(QStringLiteral("Label1_27"));
    QWidget holder;
    holder.setGeometry(f->geometry().right() + 10, f->geometry().top(), 80, 80);
    auto* label = new QLabel(&holder);
    label->setGeometry(20, 20, square->width(), square->height());
    label->setFont(square->captionFont());
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Box);
    label->setAutoFillBackground(true);
    holder.show();
    QApplication::processEvents();
    const QString numbers[2] = {QStringLiteral("12"), QStringLiteral("13")};
    const std::string_view captions[2] = {"12", "13"};
    double square_ns = 0, label_ns = 0;
    long n = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        const int k = static_cast<int>(n & 1);
        t.start();
        square->setCaption(captions[k]);
        square->refresh();
        square_ns += static_cast<double>(t.nsecsElapsed());
        t.start();
        label->setText(numbers[k]);
        label->repaint();
        label_ns += static_cast<double>(t.nsecsElapsed());
        ++n;
    }
    QApplication::sync();
    state.counters["square_ns"] = square_ns / static_cast<double>(n);
    state.counters["qlabel_ns"] = label_ns / static_cast<double>(n);
    state.counters["square_over_qlabel"] = square_ns / label_ns;
    state.SetLabel(square->paintsNatively() ? "native X11 blit" : "backing store");
}

// "avance" and "recule" as a long run shows them at a turn: both numbers new
// each time, as they are.
void running_counters(benchmark::State& state) {
    auto f = shown_window();
    pdc::FormOps& ops = f->ops();
    std::uint64_t avance = 6'589'240'000;
    std::uint64_t recule = 947'688'267;
    QElapsedTimer t;
    double ns = 0;
    long n = 0;
    for (auto _ : state) {
        avance += 1'204'000;
        recule += 601'337;
        t.start();
        ops.setText(TextBox::Forward, std::to_string(avance));
        ops.refreshText(TextBox::Forward);
        ops.setText(TextBox::Back, std::to_string(recule));
        ops.refreshText(TextBox::Back);
        ns += static_cast<double>(t.nsecsElapsed());
        ++n;
    }
    QApplication::sync();
    state.counters["counters_us"] = ns / static_cast<double>(n) / 1e3;
    const double turn_ns =
        std::chrono::duration<double, std::nano>(pdc::StayAlive::kTurnEvery).count();
    state.counters["share_of_a_turn"] = ns / static_cast<double>(n) / turn_ns;
}

}  // namespace

BENCHMARK(window_plain_unticked)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(window_defaults_live)->Unit(benchmark::kMillisecond);
BENCHMARK(square_refresh_vs_qlabel)->Unit(benchmark::kMicrosecond);
BENCHMARK(running_counters)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const pdc::Desktop desktop(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
