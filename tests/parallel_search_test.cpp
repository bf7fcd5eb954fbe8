// SPDX-License-Identifier: MIT
// Long runs shared out over helper threads against the same runs on one
// thread, for the plain search, the dead-end test, the accessibility ordering
// and both, with and without an attempt limit: every field of every square,
// the counters, the texts and the order of the form's refreshes must be the
// same, whatever the number of threads and however the work is split.

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "literal_search.h"
#include "search/parallel_search.h"
#include "search/thread_count.h"
#include "test_support.h"
#include "ui/headless_form.h"

using namespace pdc;

namespace {

struct Options {
    bool detection = false;
    bool ordering = false;
    double limit = -1;  // attempt limit, negative: none

    // The limit as the window logic takes it.
    std::optional<std::uint64_t> attempt_limit() const {
        if (limit < 0) return std::nullopt;
        return static_cast<std::uint64_t>(limit);
    }
};

const Options kOptionSets[] = {{false, false}, {true, false}, {false, true}, {true, true}};

int option_set(const Options& o) {
    return (o.detection ? 1 : 0) + (o.ordering ? 2 : 0);
}

std::string describe(const Options& o) {
    return std::string(o.detection ? "detection" : "plain") + (o.ordering ? "+ordering" : "") +
           (o.limit >= 0 ? " limit " + std::to_string(static_cast<long long>(o.limit)) : "");
}

struct Sharing {
    unsigned threads;
    std::uint64_t alone_for;
    int split_depth;
    // A subtree the run waits for shared out again after this many attempts
    // (0: the program's own setting), split deeper by this step.
    std::uint64_t share_again_after = 0;
    int split_again_step = 6;
    // How the pool starts its helpers (null: as the program does).
    SearchPool::StartThread start = nullptr;
    // With the dead-end test, sooner while the run is young: from this many
    // attempts (0: as the program does), growing with the run's attempts
    // shifted right by this.
    std::uint64_t share_again_first = 0;
    int share_again_shift = 10;
};

const Sharing kOneThread{1, 0, 0};

// What a run leaves and shows.
struct Seen {
    std::unique_ptr<HeadlessForm> form;
    // "indice max" as shown at each reading of the clock (a time refresh, or
    // the start and end of the run): the order of the two kinds of refresh.
    std::shared_ptr<std::vector<std::string>> max_at_each_time =
        std::make_shared<std::vector<std::string>>();
};

// A run from start; prepare may change the board after the start square is
// marked, and then the run starts from square 0 with the step prepare gave it.
Seen run(const Options& o, int start, const std::string& target, const Sharing& sharing,
         bool realtime = true, void (*prepare)(Module1&) = nullptr) {
    Seen seen;
    seen.form = std::make_unique<HeadlessForm>();
    HeadlessForm& f = *seen.form;
    f.clock = [&f, shown = seen.max_at_each_time] {
        shown->push_back(f.text(TextBox::MaxIndex));
        return 0.25;
    };
    f.setCheckValue(CheckBox::EarlyDetection, o.detection ? 1 : 0);
    f.setCheckValue(CheckBox::Ordering, o.ordering ? 1 : 0);
    f.logic().form_load();
    if (sharing.start == nullptr)
        f.logic().set_search_threads(sharing.threads);
    else
        f.logic().set_shared_search(
            std::make_unique<SearchPool>(sharing.threads - 1, sharing.start));
    f.logic().search_sharing = {sharing.alone_for, sharing.split_depth, sharing.split_depth};
    if (sharing.share_again_after != 0) {
        f.logic().search_sharing.share_again_after = sharing.share_again_after;
        f.logic().search_sharing.split_again_step = sharing.split_again_step;
    }
    if (sharing.share_again_first != 0) {
        f.logic().search_sharing.detect_share_again_first = sharing.share_again_first;
        f.logic().search_sharing.share_again_shift = sharing.share_again_shift;
    }
    const RunRequest request{.start = prepare == nullptr ? start : 0,
                             .target = target,
                             .detection = o.detection,
                             .ordering = o.ordering,
                             .live_display = realtime,
                             .attempt_limit = o.attempt_limit()};
    if (prepare == nullptr) {
        f.logic().run(request);
    } else {
        FormLogic& logic = f.logic();
        Module1& m = logic.mutable_state();
        mark_start(m, 0);
        prepare(m);
        logic.search_tour(request);
    }
    return seen;
}

void expect_same(const Seen& want, const Seen& got, const std::string& where) {
    const Module1& a = want.form->logic().state();
    const Module1& b = got.form->logic().state();
    ASSERT_EQ(a.avance, b.avance) << where;
    ASSERT_EQ(a.recule, b.recule) << where;
    ASSERT_EQ(a.max_index, b.max_index) << where;
    const RunResult& ra = want.form->logic().last_run();
    const RunResult& rb = got.form->logic().last_run();
    ASSERT_EQ(ra.start_exhausted, rb.start_exhausted) << where;
    ASSERT_EQ(ra.stopped_by_limit, rb.stopped_by_limit) << where;
    ASSERT_TRUE(test_support::same_board(a.cases, b.cases, a.cases.size())) << where;
    for (int n = 0; n < 64; ++n)
        ASSERT_EQ(want.form->square(n).caption, got.form->square(n).caption) << where;
    for (TextBox box : {TextBox::MaxIndex, TextBox::Forward, TextBox::Back, TextBox::Time}) {
        ASSERT_EQ(want.form->text(box), got.form->text(box)) << where;
        ASSERT_EQ(want.form->textRefreshes(box), got.form->textRefreshes(box)) << where;
    }
    ASSERT_EQ(*want.max_at_each_time, *got.max_at_each_time) << where;
}

std::string describe(const Options& o, int start, const std::string& target, const Sharing& s) {
    return describe(o) + " start " + std::to_string(start) + " target " + target + " threads " +
           std::to_string(s.threads) + " alone " + std::to_string(s.alone_for) + " split " +
           std::to_string(s.split_depth) + " again after " + std::to_string(s.share_again_after) +
           " first " + std::to_string(s.share_again_first) + " >> " +
           std::to_string(s.share_again_shift);
}

// The step of the head where a run stopped: the highest step on the path.
int head_step(const Seen& seen) {
    int step = 0;
    for (int n = 0; n < 64; ++n) {
        const CcaseNB& c = seen.form->logic().state().cases[static_cast<std::size_t>(n)];
        if (c.free != kTrue) step = std::max<int>(step, c.index);
    }
    return step;
}

// From very fine pieces handed out at once to the settings of the program.
const Sharing kSharings[] = {
    {4, 0, 3},
    {2, 5000, 25},
    {3, 100, 63},
    {8, 1u << 20, 40},
    {5, 1, 35},
    {6, 0, 12},
    {7, 20, 50},
    // Long subtrees shared out again, and again one level further down.
    {5, 0, 20, 1u << 14, 4},
    {4, 1000, 30, 1u << 14, 2},
    {6, 0, 10, 1u << 14, 9},
    // Shared out again sooner early in the run, later once it has gone on.
    {5, 0, 25, 1u << 16, 4, nullptr, 1u << 14, 6},
};

// Split depths below, at and above step 12.
const Sharing kAroundStep12[] = {{4, 0, 5}, {3, 0, 11}, {2, 100, 12}, {5, 0, 13}, {6, 0, 30}};

void recount(Module1& m) {
    test_support::recount(m, 0);
}

struct Case {
    Options options;
    int start;
    const char* target;
};

// Runs from about a thousand to about ten million attempts, with targets
// above and below the split depths.
const Case kCases[] = {
    {{false, false}, 14, "64"}, {{false, false}, 4, "64"}, {{false, false}, 35, "64"},
    {{false, false}, 16, "64"}, {{false, false}, 1, "64"}, {{false, false}, 12, "60"},
    {{false, false}, 0, "60"},  {{false, false}, 0, "45"}, {{false, false}, 27, "57"},
    {{true, false}, 7, "64"},   {{true, false}, 1, "64"},  {{true, false}, 0, "64"},
    {{true, false}, 24, "60"},  {{true, false}, 13, "64"}, {{true, false}, 9, "30"},
    {{true, false}, 40, "50"},  {{false, true}, 50, "64"}, {{false, true}, 21, "64"},
    {{false, true}, 3, "38"},   {{true, true}, 50, "64"},  {{true, true}, 44, "64"},
    {{true, true}, 61, "58"},
};

}  // namespace

TEST(ParallelSearch, SameRunAsOneThreadForEveryOptionSet) {
    for (const Case& c : kCases) {
        const Seen want = run(c.options, c.start, c.target, kOneThread);
        for (const Sharing& s : kSharings) {
            const Seen got = run(c.options, c.start, c.target, s);
            expect_same(want, got, describe(c.options, c.start, c.target, s));
            if (HasFatalFailure()) return;
        }
    }
}

TEST(ParallelSearch, LimitedRunsStopAfterTheSameAttemptOnTheSameBoard) {
    // Limits spread over each run and, around a few points, every limit in a
    // row, so that the limit falls inside subtrees, in the walk above the split
    // depth and just at the end of a subtree.
    struct Limited {
        Options options;
        int start;
        const char* target;
        Sharing sharing;
    };
    const Limited runs[] = {
        {{false, false}, 20, "64", {4, 0, 30}},  {{false, false}, 4, "64", {3, 0, 58}},
        {{true, false}, 0, "64", {5, 0, 20}},    {{true, false}, 24, "60", {2, 10, 56}},
        {{false, true}, 50, "64", {6, 0, 60}},   {{true, true}, 50, "64", {8, 0, 57}},
        {{true, false}, 7, "64", {3, 1000, 63}},
    };
    // Whether a limit fell above the split depth, or in a subtree, by option set.
    bool above[4] = {}, below[4] = {};
    for (const Limited& r : runs) {
        const int split = std::min(r.sharing.split_depth, std::stoi(r.target) - 1);
        const double total =
            run(r.options, r.start, r.target, kOneThread).form->logic().state().avance;
        std::vector<double> limits;
        for (int k = 1; k < 16; ++k) limits.push_back(std::floor(total * k / 16));
        for (double from : {std::floor(total / 3), std::floor(total * 0.7)})
            for (int k = 0; k < 30; ++k) limits.push_back(from + k);
        limits.push_back(total - 1);
        limits.push_back(total);
        for (double limit : limits) {
            Options o = r.options;
            o.limit = limit;
            const Seen want = run(o, r.start, r.target, kOneThread);
            ASSERT_EQ(want.form->logic().last_run().stopped_by_limit, limit < total) << describe(o);
            if (want.form->logic().last_run().stopped_by_limit)
                (head_step(want) < split ? above : below)[option_set(o)] = true;
            expect_same(want, run(o, r.start, r.target, r.sharing),
                        describe(o, r.start, r.target, r.sharing));
            if (HasFatalFailure()) return;
        }
    }
    // For every option set the limits cover both places the limit can fall.
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(above[k]) << describe(kOptionSets[k]);
        EXPECT_TRUE(below[k]) << describe(kOptionSets[k]);
    }
}

TEST(ParallelSearch, ARunThatStartsBelowTheSplitDepth) {
    // The start is step 12 of a path whose other squares are the top two rows
    // and a few more: the split depths below, at and just above the start's
    // step all leave the run exactly as one thread does.
    const auto from_step_12 = [](Module1& m) {
        m.cases[0].index = 12;
        for (int n : {48, 49, 50, 51, 52, 53, 54, 55, 60, 61, 62}) {
            CcaseNB& c = m.cases[static_cast<std::size_t>(n)];
            c.free = 0;
            c.index = static_cast<std::int16_t>(n - 40);
        }
        recount(m);
    };
    for (Options o : kOptionSets) {
        for (const char* target : {"64", "40"}) {
            // The tours of 64 take long from there: those runs are cut.
            o.limit = std::string(target) == "64" ? 2000000 : -1;
            const Seen want = run(o, 0, target, kOneThread, true, from_step_12);
            for (const Sharing& s : kAroundStep12) {
                expect_same(want, run(o, 0, target, s, true, from_step_12),
                            describe(o, 0, std::string(target) + " from step 12", s));
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST(ParallelSearch, WithoutLiveDisplayTheReplayShowsTheSameRun) {
    for (const Options& o : {Options{false, false}, Options{true, false, 300000}}) {
        const Seen want = run(o, 16, "64", kOneThread, false);
        const Seen got = run(o, 16, "64", {4, 0, 30}, false);
        expect_same(want, got, "no live display, " + describe(o));
    }
}

TEST(ParallelSearch, SameAsTheLiteralImplementationOnLongRuns) {
    struct Long {
        Options options;
        int start;
        Sharing sharing;
    };
    const Long runs[] = {
        {{false, false}, 0, {4, 1000, 38}}, {{false, false, 12345678}, 0, {3, 0, 30}},
        {{true, false}, 13, {5, 1000, 40}}, {{true, false, 1500000}, 2, {2, 0, 35}},
        {{false, true}, 50, {6, 0, 40}},    {{true, true}, 50, {7, 0, 50}},
    };
    for (const Long& r : runs) {
        const Options& o = r.options;
        const std::string where = describe(o, r.start, "64", r.sharing);
        const literal::Result want = literal::run(r.start, "64", o.detection, o.ordering, o.limit);
        const Seen got = run(o, r.start, "64", r.sharing);
        const Module1& m = got.form->logic().state();
        ASSERT_EQ(m.avance, want.avance) << where;
        ASSERT_EQ(m.recule, want.recule) << where;
        ASSERT_EQ(m.max_index, want.max_index) << where;
        ASSERT_EQ(got.form->logic().last_run().stopped_by_limit, want.gave_up) << where;
        ASSERT_TRUE(test_support::same_board(want.cases, m.cases)) << where;
        ASSERT_EQ(got.form->textRefreshes(TextBox::Time), want.time_refreshes + 1) << where;
    }
}

TEST(ParallelSearch, StartSquareRunningOutOfMovesAfterALongSearch) {
    // Only the first three rows are free: no tour of 64 exists, and the search
    // tries every path of those 24 squares before the start runs out of moves;
    // the start is step 1, or step 12 with splits around it.
    const auto rows_1_to_3 = [](Module1& m) {
        for (int n = 24; n < 64; ++n) m.cases[static_cast<std::size_t>(n)].free = 0;
        recount(m);
    };
    const auto rows_1_to_3_from_step_12 = [](Module1& m) {
        m.cases[0].index = 12;
        for (int n = 24; n < 64; ++n) m.cases[static_cast<std::size_t>(n)].free = 0;
        recount(m);
    };
    for (const Options& o : kOptionSets) {
        const Seen want = run(o, 0, "64", kOneThread, true, rows_1_to_3);
        ASSERT_TRUE(want.form->logic().last_run().start_exhausted) << describe(o);
        for (const Sharing& s : {Sharing{4, 0, 10}, Sharing{2, 3000, 20}, Sharing{3, 0, 23}}) {
            expect_same(want, run(o, 0, "64", s, true, rows_1_to_3),
                        describe(o, 0, "64 from rows 1 to 3", s));
            if (HasFatalFailure()) return;
        }
        const Seen from_12 = run(o, 0, "64", kOneThread, true, rows_1_to_3_from_step_12);
        ASSERT_TRUE(from_12.form->logic().last_run().start_exhausted) << describe(o);
        for (const Sharing& s : kAroundStep12) {
            expect_same(from_12, run(o, 0, "64", s, true, rows_1_to_3_from_step_12),
                        describe(o, 0, "64 from step 12 in rows 1 to 3", s));
            if (HasFatalFailure()) return;
        }
    }
}

TEST(ParallelSearch, StartAlreadyAtOrBelowTheSplitStep) {
    // The start square stands at step 12: the shared search must take the
    // start's step as its top, whether the split step lies above it, on it or
    // just below it, for a run that reaches the target and one in which the
    // start runs out of moves.
    struct Case {
        const char* target;
        void (*prepare)(Module1&);
    };
    const Case cases[] = {
        // Eleven squares behind the start: 2 070 598 attempts to 63.
        {"63",
         [](Module1& m) {
             m.cases[0].index = 12;
             for (int n : {10, 4, 14, 20, 3, 9, 19, 2, 8, 18, 1})
                 m.cases[static_cast<std::size_t>(n)].free = 0;
         }},
        // Only the first three rows free: no path of 64 squares.
        {"64",
         [](Module1& m) {
             m.cases[0].index = 12;
             for (int n = 24; n < 64; ++n) m.cases[static_cast<std::size_t>(n)].free = 0;
         }},
    };
    for (const Case& c : cases) {
        const Seen want = run(Options{}, 0, c.target, kOneThread, true, c.prepare);
        for (const Sharing& s : {Sharing{4, 0, 5}, Sharing{3, 0, 12}, Sharing{2, 0, 13},
                                 Sharing{4, 100, 14}, Sharing{5, 0, 30}}) {
            const Seen got = run(Options{}, 0, c.target, s, true, c.prepare);
            expect_same(want, got,
                        describe(Options{}, 0, std::string(c.target) + " from step 12", s));
            if (HasFatalFailure()) return;
        }
    }
}

TEST(ParallelSearch, OneFormRunsAgainAndAgain) {
    // The helper threads serve one run after the other, whatever the options
    // of each.
    Seen want = run({}, 20, "64", kOneThread);
    Seen again = run({}, 20, "64", {4, 0, 20});
    const Options next[] = {{true, false}, {false, true, 50000}, {true, true}, {false, false}};
    for (const Options& o : next) {
        for (Seen* s : {&want, &again}) {
            s->form->logic().run({.start = 20,
                                  .target = "64",
                                  .detection = o.detection,
                                  .ordering = o.ordering,
                                  .attempt_limit = o.attempt_limit()});
        }
        expect_same(want, again, "again with " + describe(o));
    }
}

TEST(ParallelSearch, ThreadCount) {
    HeadlessForm f;
    EXPECT_EQ(f.logic().search_threads(), 1u);
    EXPECT_EQ(f.logic().shared_search(), nullptr);
    f.logic().set_search_threads(3);
    EXPECT_EQ(f.logic().search_threads(), 3u);
    f.logic().form_load();  // keeps the threads it has
    EXPECT_EQ(f.logic().search_threads(), 3u);
    f.logic().set_search_threads(0);
    EXPECT_EQ(f.logic().search_threads(), 1u);
    f.logic().form_load();  // one thread, once chosen, is kept too
    EXPECT_EQ(f.logic().shared_search(), nullptr);
}

namespace {

// Starts threads until `allowed` of them run, then fails as the system does
// (or, with `other`, with an error that is not the system's).
int allowed = 0;
bool other = false;
std::thread start_some(std::function<void()> body, unsigned) {
    if (allowed == 0) {
        if (other) throw std::bad_alloc();
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    --allowed;
    return std::thread(std::move(body));
}

}  // namespace

TEST(ParallelSearch, ThreadsThatCannotStart) {
    // The pool keeps the helpers it could start, and they all end with it.
    allowed = 2;
    other = false;
    {
        SearchPool pool(5, &start_some);
        EXPECT_EQ(pool.helpers(), 2u);
    }
    // A pool with fewer helpers than asked for sets itself up and runs on
    // the threads it has: the run is the one-thread run.
    const Options detection{true, false};
    const Seen want = run(detection, 20, "64", kOneThread);
    allowed = 2;
    const Seen got = run(detection, 20, "64", {6, 0, 20, 0, 6, &start_some});
    EXPECT_EQ(got.form->logic().search_threads(), 3u);
    expect_same(want, got, "two helpers of five");
    // Any other failure: no pool, and no thread left running (a joinable
    // thread destroyed would end the program).
    allowed = 3;
    other = true;
    EXPECT_THROW(SearchPool(5, &start_some), std::bad_alloc);
}

TEST(ThreadCount, QuotaTexts) {
    using thread_count::quota_of_cfs;
    using thread_count::quota_of_cpu_max;
    const struct {
        const char* text;
        std::optional<double> cpus;
    } cpu_max[] = {
        {"max 100000\n", std::nullopt},
        {"150000 100000\n", 1.5},
        {"200000 100000", 2.0},
        {"50000 100000", 0.5},
        {"0 100000", std::nullopt},
        {"100000", std::nullopt},
        {"", std::nullopt},
        {"max", std::nullopt},
        {"12x 100000", std::nullopt},
    };
    for (const auto& c : cpu_max) EXPECT_EQ(quota_of_cpu_max(c.text), c.cpus) << c.text;
    EXPECT_EQ(quota_of_cfs("-1\n", "100000\n"), std::nullopt);
    EXPECT_EQ(quota_of_cfs("300000\n", "100000\n"), 3.0);
    EXPECT_EQ(quota_of_cfs("300000", ""), std::nullopt);
}

TEST(ThreadCount, QuotaFromTheProcessCgroups) {
    using Files = std::map<std::string, std::string>;
    const auto quota = [](const Files& files) {
        return thread_count::cgroup_quota([&files](const std::string& path) {
            const auto it = files.find(path);
            return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    };
    // cgroup v2: the lowest quota from the process's folder up to the root.
    EXPECT_EQ(quota({{"/proc/self/cgroup", "0::/box/job\n"},
                     {"/sys/fs/cgroup/box/job/cpu.max", "max 100000\n"},
                     {"/sys/fs/cgroup/box/cpu.max", "250000 100000\n"},
                     {"/sys/fs/cgroup/cpu.max", "800000 100000\n"}}),
              2.5);
    // A container sees its own cgroup as the root.
    EXPECT_EQ(quota({{"/proc/self/cgroup", "0::/\n"}, {"/sys/fs/cgroup/cpu.max", "400000 100000"}}),
              4.0);
    // cgroup v1, the controller named with another one.
    EXPECT_EQ(quota({{"/proc/self/cgroup", "4:memory:/x\n2:cpuacct,cpu:/x/y\n0::/\n"},
                     {"/sys/fs/cgroup/cpuacct,cpu/x/y/cpu.cfs_quota_us", "-1\n"},
                     {"/sys/fs/cgroup/cpuacct,cpu/x/y/cpu.cfs_period_us", "100000\n"},
                     {"/sys/fs/cgroup/cpuacct,cpu/x/cpu.cfs_quota_us", "150000\n"},
                     {"/sys/fs/cgroup/cpuacct,cpu/x/cpu.cfs_period_us", "100000\n"}}),
              1.5);
    // No quota anywhere, or nothing to read.
    EXPECT_EQ(quota({{"/proc/self/cgroup", "1:cpu:/\n0::/\n"},
                     {"/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "-1"},
                     {"/sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000"}}),
              std::nullopt);
    EXPECT_EQ(quota({}), std::nullopt);
}

TEST(ThreadCount, TheRule) {
    using thread_count::choose;
    using thread_count::threads_from_env;
    EXPECT_EQ(choose(15, std::nullopt, std::nullopt), 15u);
    EXPECT_EQ(choose(64, std::nullopt, std::nullopt), 64u);  // no cap at eight
    EXPECT_EQ(choose(2, 4.0, std::nullopt), 2u);
    EXPECT_EQ(choose(15, 1.5, std::nullopt), 2u);
    EXPECT_EQ(choose(15, 0.2, std::nullopt), 1u);
    EXPECT_EQ(choose(0, std::nullopt, std::nullopt), 1u);
    EXPECT_EQ(choose(15, 2.0, 40u), 40u);  // the variable wins
    // One limit, however the count is chosen: a machine with more processors
    // than that gets the limit.
    EXPECT_EQ(choose(4096, std::nullopt, std::nullopt), thread_count::kMaxThreads);
    EXPECT_EQ(choose(4096, 2000.0, std::nullopt), thread_count::kMaxThreads);
    EXPECT_EQ(choose(2, std::nullopt, 5000u), thread_count::kMaxThreads);
    const struct {
        const char* text;
        std::optional<unsigned> threads;
    } env[] = {
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"-2", std::nullopt},
        {"3", 3u},
        {" 12\n", 12u},
        {"2x", std::nullopt},
        {"1024", 1024u},
        {"1025", std::nullopt},
        {"1e3", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : env)
        EXPECT_EQ(threads_from_env(c.text), c.threads) << (c.text ? c.text : "(not set)");
}

TEST(ThreadCount, AffinityMaskOfTheCallingThread) {
    // A thread pinned to one processor counts one.
    unsigned counted = 0;
    std::thread pinned([&counted] {
        cpu_set_t set;
        CPU_ZERO(&set);
        ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
        int first = 0;
        while (!CPU_ISSET(first, &set)) ++first;
        CPU_ZERO(&set);
        CPU_SET(first, &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        counted = thread_count::affinity_cpus();
    });
    pinned.join();
    EXPECT_EQ(counted, 1u);
    EXPECT_GE(thread_count::affinity_cpus(), 1u);
}
