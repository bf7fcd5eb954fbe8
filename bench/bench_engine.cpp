// SPDX-License-Identifier: MIT
// Forward attempts per second of the engine against the plain implementation
// of the tests (compiled with the same flags), on runs whose counters are
// fixed by the rules; each ratio is measured side by side in one benchmark.
//
//  plain      A1 to 64, no dead-end test, no ordering (about 30 million attempts),
//             on the threads the program starts (one per processor, at most
//             eight), on two, and on one
//  detection  A1 to 64, dead-end test on, no ordering (about 0.7 million)
//  defaults   every start square to 64, both options on
//
// and the engine on all the threads the program starts against one thread,
// side by side, with every counter and every square compared, for each
// option set: detection C2 to 64 (about 19 million attempts), ordering C7 to
// 64 (1.4 million), both C7 to 64 (0.2 million, too short to be shared out),
// and one run of billions, detection A2 to 64.
//
// Engine runs are made as the companion command makes them: a run asked of a
// headless form's logic, live display on. allocs_in_search counts the heap
// allocations made by the run (its Reset included).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "alloc_counter.h"
#include "literal_search.h"
#include "search/thread_count.h"
#include "ui/headless_form.h"

namespace {

struct Workload {
    int start;
    bool detection;
    bool ordering;
    unsigned threads = 0;  // 0: as many as the program starts
};

struct Timed {
    double seconds = 0;
    double attempts = 0;
    long allocations = 0;
    unsigned threads = 1;
    // What the run left: the steps back and each square's step and
    // destination, to compare two runs with.
    double recule = 0;
    std::array<int, 128> board{};
};

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One engine run; only the run itself is timed.
Timed engine_run(const Workload& w) {
    auto form = std::make_unique<pdc::HeadlessForm>();
    form->logic().form_load();
    if (w.threads != 0) form->logic().set_search_threads(w.threads);
    const pdc::RunRequest request{
        .start = w.start, .target = "64", .detection = w.detection, .ordering = w.ordering};
    const long before = bench::g_allocations.load();
    const double t0 = now();
    form->logic().run(request);
    const double t1 = now();
    Timed t{t1 - t0, static_cast<double>(form->logic().state().avance),
            bench::g_allocations.load() - before, form->logic().search_threads(),
            static_cast<double>(form->logic().state().recule)};
    for (std::size_t n = 0; n < 64; ++n) {
        t.board[n] = form->logic().state().cases[n].index;
        t.board[64 + n] = form->logic().state().cases[n].destination;
    }
    return t;
}

Timed literal_run(const Workload& w) {
    const double t0 = now();
    const literal::Result r = literal::run(w.start, "64", w.detection, w.ordering);
    const double t1 = now();
    benchmark::DoNotOptimize(r.recule);
    Timed t;
    t.seconds = t1 - t0;
    t.attempts = r.avance;
    return t;
}

double ns_per(const Timed& t) {
    return t.seconds * 1e9 / t.attempts;
}

void add(Timed& sum, const Timed& t) {
    sum.seconds += t.seconds;
    sum.attempts += t.attempts;
    sum.allocations += t.allocations;
}

void engine_against_literal(benchmark::State& state, Workload w) {
    Timed engine, plain_one;
    for (auto _ : state) {
        const Timed e = engine_run(w);
        const Timed l = literal_run(w);
        if (e.attempts != l.attempts) state.SkipWithError("engine and literal counters differ");
        add(engine, e);
        add(plain_one, l);
    }
    state.counters["avance"] = benchmark::Counter(engine.attempts, benchmark::Counter::kIsRate);
    state.counters["engine_ns_per_avance"] = ns_per(engine);
    state.counters["literal_ns_per_avance"] = ns_per(plain_one);
    state.counters["speedup"] = ns_per(plain_one) / ns_per(engine);
    state.counters["allocs_in_search"] =
        static_cast<double>(engine.allocations) / static_cast<double>(state.iterations());
    state.counters["threads"] =
        static_cast<double>(w.threads != 0 ? w.threads : pdc::default_search_threads());
}

// The same run on all the threads the program starts and on one, side by
// side; the two must leave the same counters and the same board.
void threads_against_one(benchmark::State& state, Workload w) {
    Timed all, one;
    for (auto _ : state) {
        w.threads = 0;
        const Timed a = engine_run(w);
        w.threads = 1;
        const Timed o = engine_run(w);
        if (a.attempts != o.attempts || a.recule != o.recule || a.board != o.board)
            state.SkipWithError("the shared run and the one-thread run differ");
        add(all, a);
        add(one, o);
        all.threads = a.threads;
    }
    state.counters["avance"] = all.attempts / static_cast<double>(state.iterations());
    state.counters["all_threads_ns_per_avance"] = ns_per(all);
    state.counters["one_thread_ns_per_avance"] = ns_per(one);
    state.counters["speedup"] = ns_per(one) / ns_per(all);
    state.counters["threads"] = static_cast<double>(all.threads);
}

// The cost of a forward attempt with the dead-end test against the plain
// search, both on the engine and on one thread, side by side.
void detection_against_plain(benchmark::State& state) {
    Timed detect, plain;
    for (auto _ : state) {
        add(detect, engine_run({0, true, false}));
        add(plain, engine_run({0, false, false, 1}));
    }
    state.counters["detection_ns_per_avance"] = ns_per(detect);
    state.counters["plain_ns_per_avance"] = ns_per(plain);
    state.counters["detection_over_plain"] = ns_per(detect) / ns_per(plain);
}

void defaults_all_squares(benchmark::State& state) {
    Timed engine, plain_one;
    for (auto _ : state) {
        for (int s = 0; s < 64; ++s) {
            add(engine, engine_run({s, true, true}));
            add(plain_one, literal_run({s, true, true}));
        }
    }
    state.counters["avance"] = benchmark::Counter(engine.attempts, benchmark::Counter::kIsRate);
    state.counters["engine_ns_per_avance"] = ns_per(engine);
    state.counters["literal_ns_per_avance"] = ns_per(plain_one);
    state.counters["speedup"] = ns_per(plain_one) / ns_per(engine);
    state.counters["allocs_in_search"] =
        static_cast<double>(engine.allocations) / static_cast<double>(state.iterations() * 64);
}

}  // namespace

BENCHMARK_CAPTURE(engine_against_literal, plain, Workload{0, false, false})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine_against_literal, plain_two_threads, Workload{0, false, false, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine_against_literal, plain_one_thread, Workload{0, false, false, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine_against_literal, detection, Workload{0, true, false})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(detection_against_plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(threads_against_one, detection, Workload{10, true, false})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(threads_against_one, ordering, Workload{50, false, true})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(threads_against_one, detection_and_ordering, Workload{50, true, true})
    ->Unit(benchmark::kMillisecond);
// Billions of attempts: run once.
BENCHMARK_CAPTURE(threads_against_one, detection_billions, Workload{8, true, false})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(defaults_all_squares)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
