// Forward attempts per second of the engine, against the plain implementation
// of the tests, on runs whose counters are fixed by the rules.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "alloc_counter.h"
#include "literal_search.h"
#include "ui/headless_form.h"

namespace {

using bench::g_allocations;

struct Workload {
    int start;
    bool detection;
    bool ordering;
    bool live = true;  // "affichage TR" ticked, as the companion command runs
};

// A headless run as the companion command makes it (live display ticked).
struct Prepared {
    pdc::HeadlessForm form;
    explicit Prepared(const Workload& w) {
        form.setCheckValue(pdc::CheckBox::Intelligent, w.detection ? 1 : 0);
        form.setCheckValue(pdc::CheckBox::Excentre, w.ordering ? 1 : 0);
        form.engine.form_load();
        form.setCheckValue(pdc::CheckBox::Check1, w.live ? 1 : 0);
        form.setText(pdc::TextBox::Text2, "64");
        form.engine.label1_click(static_cast<std::int16_t>(w.start));
    }
};

void report(benchmark::State& state, double attempts, long allocations_in_runs) {
    state.counters["avance"] = benchmark::Counter(attempts, benchmark::Counter::kIsRate);
    state.counters["ns_per_avance"] =
        benchmark::Counter(attempts, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_avance"] = state.counters["ns_per_avance"].value * 1e9;
    state.counters["allocs_in_search"] = static_cast<double>(allocations_in_runs) /
                                         static_cast<double>(state.iterations());
}

void engine_run(benchmark::State& state, Workload w) {
    double attempts = 0;
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto prepared = std::make_unique<Prepared>(w);
        // Reset runs before the search loop; count only what follows it.
        prepared->form.engine.reset_click();
        state.ResumeTiming();
        const long before = g_allocations.load();
        prepared->form.engine.command1_click();
        allocations += g_allocations.load() - before;
        attempts += prepared->form.engine.avance;
        benchmark::DoNotOptimize(prepared->form.engine.recule);
    }
    report(state, attempts, allocations);
}

void literal_run(benchmark::State& state, Workload w) {
    double attempts = 0;
    for (auto _ : state) {
        const literal::Result r = literal::run(w.start, "64", w.detection, w.ordering);
        attempts += r.avance;
        benchmark::DoNotOptimize(r.recule);
    }
    report(state, attempts, 0);
}

void engine_defaults_all_squares(benchmark::State& state) {
    double attempts = 0;
    long allocations = 0;
    for (auto _ : state) {
        for (int s = 0; s < 64; ++s) {
            state.PauseTiming();
            auto prepared = std::make_unique<Prepared>(Workload{s, true, true});
            state.ResumeTiming();
            const long before = g_allocations.load();
            prepared->form.engine.command1_click();
            allocations += g_allocations.load() - before;
            attempts += prepared->form.engine.avance;
        }
    }
    report(state, attempts, allocations);
}

}  // namespace

BENCHMARK_CAPTURE(engine_run, plain, Workload{0, false, false})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine_run, plain_unticked, Workload{0, false, false, false})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(literal_run, plain, Workload{0, false, false})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine_run, detection, Workload{0, true, false})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine_run, detection_unticked, Workload{0, true, false, false})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(literal_run, detection, Workload{0, true, false})->Unit(benchmark::kMillisecond);
BENCHMARK(engine_defaults_all_squares)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
