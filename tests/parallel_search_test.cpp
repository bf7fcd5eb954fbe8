// SPDX-License-Identifier: MIT
// A long plain run shared out over helper threads against the same run on one
// thread: every field of every square, the counters, the texts and the order
// of the form's refreshes must be the same, whatever the number of threads and
// however the work is split.

#include <gtest/gtest.h>
#include <sched.h>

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
#include "ui/headless_form.h"

using namespace pdc;

namespace {

struct Sharing {
    unsigned threads;
    std::uint64_t alone_for;
    int split_depth;
};

// What a run leaves and shows.
struct Seen {
    std::unique_ptr<HeadlessForm> form;
    // "indice max" as shown at each reading of the clock (a time refresh, or
    // the start and end of the run): the order of the two kinds of refresh.
    std::shared_ptr<std::vector<std::string>> max_at_each_time =
        std::make_shared<std::vector<std::string>>();
};

// A plain run (no dead-end test, no ordering); prepare may change the board
// after the start square is marked, and then the run starts from square 0.
Seen plain_run(int start, const std::string& target, const Sharing& sharing, bool realtime = true,
               void (*prepare)(Module1&) = nullptr) {
    Seen seen;
    seen.form = std::make_unique<HeadlessForm>();
    HeadlessForm& f = *seen.form;
    f.clock = [&f, shown = seen.max_at_each_time] {
        shown->push_back(f.text(TextBox::Text1));
        return 0.25;
    };
    f.setCheckValue(CheckBox::Intelligent, 0);
    f.setCheckValue(CheckBox::Excentre, 0);
    f.engine.form_load();
    f.engine.set_search_threads(sharing.threads);
    f.engine.search_sharing = {sharing.alone_for, sharing.split_depth};
    f.setCheckValue(CheckBox::Check1, realtime ? 1 : 0);
    f.setText(TextBox::Text2, target);
    if (prepare == nullptr) {
        f.engine.label1_click(static_cast<std::int16_t>(start));
        f.engine.command1_click();
    } else {
        FormLogic& m = f.engine;
        m.cases[0].origine = -1;
        m.cases[0].contrainte = 0;
        m.cases[0].free = 0;
        m.cases[0].index = 1;
        prepare(m);
        m.search_tour(0);
    }
    return seen;
}

void expect_same(const Seen& want, const Seen& got, const std::string& where) {
    const FormLogic& a = want.form->engine;
    const FormLogic& b = got.form->engine;
    ASSERT_EQ(a.avance, b.avance) << where;
    ASSERT_EQ(a.recule, b.recule) << where;
    ASSERT_EQ(a.max_index, b.max_index) << where;
    ASSERT_EQ(a.last_run().start_exhausted, b.last_run().start_exhausted) << where;
    for (std::size_t n = 0; n < a.cases.size(); ++n) {
        const CcaseNB& x = a.cases[n];
        const CcaseNB& y = b.cases[n];
        ASSERT_EQ(x.free, y.free) << where << " square " << n;
        ASSERT_EQ(x.index, y.index) << where << " square " << n;
        ASSERT_EQ(x.origine, y.origine) << where << " square " << n;
        ASSERT_EQ(x.destination, y.destination) << where << " square " << n;
        ASSERT_EQ(x.contrainte, y.contrainte) << where << " square " << n;
        ASSERT_EQ(x.nborigine, y.nborigine) << where << " square " << n;
    }
    for (int n = 0; n < 64; ++n)
        ASSERT_EQ(want.form->square(n).caption, got.form->square(n).caption) << where;
    for (TextBox box : {TextBox::Text1, TextBox::Text3, TextBox::Text4, TextBox::Temps}) {
        ASSERT_EQ(want.form->text(box), got.form->text(box)) << where;
        ASSERT_EQ(want.form->textRefreshes(box), got.form->textRefreshes(box)) << where;
    }
    ASSERT_EQ(*want.max_at_each_time, *got.max_at_each_time) << where;
}

std::string describe(int start, const std::string& target, const Sharing& s) {
    return "start " + std::to_string(start) + " target " + target + " threads " +
           std::to_string(s.threads) + " alone " + std::to_string(s.alone_for) + " split " +
           std::to_string(s.split_depth);
}

// From very fine pieces handed out at once to the settings of the program.
const Sharing kSharings[] = {
    {4, 0, 3}, {2, 5000, 25}, {3, 100, 63}, {8, 1u << 20, 40}, {5, 1, 35},
};

}  // namespace

TEST(ParallelSearch, SameRunAsOneThread) {
    struct Case {
        int start;
        const char* target;
    };
    // Plain runs from about a thousand to about ten million attempts.
    const Case cases[] = {{14, "64"}, {4, "64"}, {20, "64"}, {35, "64"}, {16, "64"},
                          {31, "64"}, {1, "64"}, {12, "60"}, {0, "60"},  {5, "62"},
                          {0, "45"},  {9, "50"}, {27, "57"}};
    for (const Case& c : cases) {
        const Seen want = plain_run(c.start, c.target, {1, 0, 0});
        for (const Sharing& s : kSharings) {
            const Seen got = plain_run(c.start, c.target, s);
            expect_same(want, got, describe(c.start, c.target, s));
            if (HasFatalFailure()) return;
        }
    }
}

TEST(ParallelSearch, WithoutLiveDisplayTheReplayShowsTheSameRun) {
    const Seen want = plain_run(16, "64", {1, 0, 0}, false);
    const Seen got = plain_run(16, "64", {4, 0, 30}, false);
    expect_same(want, got, "no live display");
}

TEST(ParallelSearch, SameAsTheLiteralImplementationOnALongRun) {
    const literal::Result want = literal::run(0, "64", false, false);
    const Seen got = plain_run(0, "64", {4, 1000, 38});
    const Module1& m = got.form->engine;
    ASSERT_EQ(m.avance, want.avance);
    ASSERT_EQ(m.recule, want.recule);
    for (std::size_t n = 0; n < 64; ++n) {
        ASSERT_EQ(m.cases[n].free, want.cases[n].free) << n;
        ASSERT_EQ(m.cases[n].index, want.cases[n].index) << n;
        ASSERT_EQ(m.cases[n].origine, want.cases[n].origine) << n;
        ASSERT_EQ(m.cases[n].destination, want.cases[n].destination) << n;
        ASSERT_EQ(m.cases[n].contrainte, want.cases[n].contrainte) << n;
    }
    ASSERT_EQ(got.form->textRefreshes(TextBox::Temps), want.time_refreshes + 1);
}

TEST(ParallelSearch, StartSquareRunningOutOfMovesAfterALongSearch) {
    // Only the first three rows are free: no tour of 64 exists, and the search
    // tries every path of those 24 squares before the start runs out of moves.
    const auto rows_1_to_3 = [](Module1& m) {
        for (int n = 24; n < 64; ++n) m.cases[static_cast<std::size_t>(n)].free = 0;
    };
    const Seen want = plain_run(0, "64", {1, 0, 0}, true, rows_1_to_3);
    ASSERT_TRUE(want.form->engine.last_run().start_exhausted);
    for (const Sharing& s : {Sharing{4, 0, 10}, Sharing{2, 3000, 20}, Sharing{3, 0, 23}}) {
        const Seen got = plain_run(0, "64", s, true, rows_1_to_3);
        expect_same(want, got, describe(0, "64 from rows 1 to 3", s));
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
        const Seen want = plain_run(0, c.target, {1, 0, 0}, true, c.prepare);
        for (const Sharing& s : {Sharing{4, 0, 5}, Sharing{3, 0, 12}, Sharing{2, 0, 13},
                                 Sharing{4, 100, 14}, Sharing{5, 0, 30}}) {
            const Seen got = plain_run(0, c.target, s, true, c.prepare);
            expect_same(want, got, describe(0, std::string(c.target) + " from step 12", s));
            if (HasFatalFailure()) return;
        }
    }
}

TEST(ParallelSearch, OneFormRunsAgainAndAgain) {
    // The helper threads serve one run after the other.
    Seen want = plain_run(20, "64", {1, 0, 0});
    Seen again = plain_run(20, "64", {4, 0, 20});
    for (int k = 0; k < 3; ++k) {
        want.form->engine.command1_click();
        again.form->engine.command1_click();
        expect_same(want, again, "run " + std::to_string(k + 2));
    }
}

TEST(ParallelSearch, ThreadCount) {
    HeadlessForm f;
    EXPECT_EQ(f.engine.search_threads(), 1u);
    EXPECT_EQ(f.engine.search_pool(), nullptr);
    f.engine.set_search_threads(3);
    EXPECT_EQ(f.engine.search_threads(), 3u);
    f.engine.form_load();  // keeps the threads it has
    EXPECT_EQ(f.engine.search_threads(), 3u);
    f.engine.set_search_threads(0);
    EXPECT_EQ(f.engine.search_threads(), 1u);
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
