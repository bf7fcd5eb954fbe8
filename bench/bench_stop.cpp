// SPDX-License-Identifier: MIT
// How long a run takes to stop once it is told to (a Ctrl-C, SIGTERM or
// SIGHUP to the companion command raises this flag), after it has gone on for
// 1 second and for 30: a stop must not grow with the run. The run is H8 to
// 64 without either search option, which goes on for hours, shared out over
// the threads the program starts, as the companion command makes it.
//
// The counter stop_ms is the time from the flag to the end of the run (the
// slowest of three after 1 s). A stop after 30 s that takes more than 250 ms
// is an error: a stop that grows with the run takes that long, while a quick
// one stays under 5 ms on an idle machine and under 20 ms on one kept busy.
// The strict figure, no more than twice the stop after 1 s (give or take a
// few milliseconds), is the counter within_twice (1 or 0); it is an error
// only with PARCOURS_STRICT_TIMING=1, on an idle machine: CI runs every
// benchmark on a machine that may be busy and must fail only for a reason.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "ui/headless_form.h"

namespace {

using Clock = std::chrono::steady_clock;

// The time a run told to stop after `running` takes to stop, in ms.
double stop_after(std::chrono::milliseconds running) {
    auto form = std::make_unique<pdc::HeadlessForm>();
    form->logic().form_load();
    std::atomic<bool> stop{false};
    Clock::time_point told;
    std::thread teller([&] {
        std::this_thread::sleep_for(running);
        told = Clock::now();
        stop.store(true);
    });
    form->logic().run({.start = 63, .target = "64", .detection = false, .ordering = false},
                      {.interrupt = &stop});
    const Clock::time_point stopped = Clock::now();
    teller.join();
    return std::chrono::duration<double, std::milli>(stopped - told).count();
}

double g_after_one_second = 0;

void stop_after_1s(benchmark::State& state) {
    for (auto _ : state)
        g_after_one_second = std::max(g_after_one_second, stop_after(std::chrono::seconds(1)));
    state.counters["stop_ms"] = g_after_one_second;
}

void stop_after_30s(benchmark::State& state) {
    double ms = 0;
    for (auto _ : state) ms = stop_after(std::chrono::seconds(30));
    state.counters["stop_ms"] = ms;
    // Twice, give or take the few milliseconds a thread takes to be woken.
    const bool within_twice = g_after_one_second == 0 || ms <= 2 * g_after_one_second + 5;
    state.counters["within_twice"] = within_twice ? 1 : 0;
    const char* strict = std::getenv("PARCOURS_STRICT_TIMING");
    const bool strict_timing = strict != nullptr && std::string(strict) == "1";
    if (ms > 250 || (strict_timing && !within_twice))
        state.SkipWithError(("the stop after 30 s took " + std::to_string(ms) + " ms").c_str());
}

}  // namespace

BENCHMARK(stop_after_1s)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(stop_after_30s)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
