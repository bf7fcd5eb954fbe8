// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <vector>

#include "literal_search.h"
#include "search/parallel_search.h"
#include "test_support.h"

using namespace pdc;
using test_support::run_form;
using test_support::RunSetup;

namespace {
std::vector<int> path_of(const Module1& m) {
    std::vector<std::pair<int, int>> steps;
    for (int n = 0; n < 64; ++n)
        if (m.cases[static_cast<std::size_t>(n)].free == 0)
            steps.emplace_back(m.cases[static_cast<std::size_t>(n)].index, n);
    std::sort(steps.begin(), steps.end());
    std::vector<int> path;
    for (auto& s : steps) path.push_back(s.second);
    return path;
}

// The path and count invariants that hold between two iterations of the loop.
void expect_invariants(const Module1& m, bool detection) {
    const std::vector<int> path = path_of(m);
    ASSERT_FALSE(path.empty());
    const int head = path.back();
    for (std::size_t k = 0; k < path.size(); ++k) {
        const CcaseNB& sq = m.cases[static_cast<std::size_t>(path[k])];
        ASSERT_EQ(sq.index, static_cast<int>(k) + 1);
        if (k == 0) {
            ASSERT_EQ(sq.origine, -1);
        } else {
            ASSERT_EQ(sq.origine, path[k - 1]);
            ASSERT_TRUE(knight_move(path[k - 1], path[k]));
        }
        if (k + 1 < path.size()) {
            ASSERT_EQ(sq.destination, path[k + 1]);
            ASSERT_EQ(
                m.nb[static_cast<std::size_t>(path[k])][static_cast<std::size_t>(sq.contrainte)],
                path[k + 1]);
        }
    }
    ASSERT_GE(m.max_index, m.cases[static_cast<std::size_t>(head)].index);
    // Every forward move made is a forward attempt.
    const auto moves_made =
        static_cast<std::uint64_t>(m.cases[static_cast<std::size_t>(head)].index - 1) + m.recule;
    ASSERT_GE(m.avance, moves_made);
    for (int x = 0; x < 64; ++x) {
        int not_behind = 0;
        for (int k = 0; m.nb[static_cast<std::size_t>(x)][static_cast<std::size_t>(k)] != -1; ++k) {
            const int y = m.nb[static_cast<std::size_t>(x)][static_cast<std::size_t>(k)];
            not_behind += m.cases[static_cast<std::size_t>(y)].free == -1 || y == head;
        }
        int neighbours = 0;
        while (m.nb[static_cast<std::size_t>(x)][static_cast<std::size_t>(neighbours)] != -1)
            ++neighbours;
        const CcaseNB& sq = m.cases[static_cast<std::size_t>(x)];
        if (detection) {
            ASSERT_EQ(sq.nborigine, not_behind) << "square " << x;
            if (sq.free == -1) {
                ASSERT_GT(sq.nborigine, 0) << "cut off " << x;
            }
        } else {
            ASSERT_EQ(sq.nborigine, neighbours) << "square " << x;
        }
    }
}
}  // namespace

TEST(Search, PlainRunFromA1ToTenFollowsTheFirstFreeMoves) {
    auto form = run_form({.start = 0, .target = "10", .detection = false, .ordering = false});
    const Module1& m = form->logic().state();
    EXPECT_EQ(path_of(m), (std::vector<int>{0, 10, 4, 14, 20, 3, 9, 19, 2, 8}));
    EXPECT_EQ(m.avance, 9);
    EXPECT_EQ(m.recule, 0);
    EXPECT_EQ(form->text(TextBox::Forward), "9");
    EXPECT_EQ(form->text(TextBox::Back), "0");
    EXPECT_EQ(form->text(TextBox::MaxIndex), "10");
}

TEST(Search, TargetTextIsReadAsTheWindowReadsIt) {
    struct Case {
        const char* text;
        int length;         // squares on the path at the end
        const char* box;    // the target box afterwards, live display on
        const char* shown;  // the same after the replay, live display off
    };
    const Case cases[] = {
        {"12.5", 12, "12.5", "12"}, {"13.5", 14, "13.5", "14"}, {"abc", 1, "abc", "0"},
        {"", 1, "", "0"},           {"0", 1, "0", "0"},         {"1", 1, "1", "1"},
        {"2", 2, "2", "2"},         {"100", 32, "32", "32"},    {"65", 32, "32", "32"},
        {"-3", 32, "32", "32"},     {"64", 64, "64", "64"},     {"1e9", 32, "32", "32"},
        {"-40000", 32, "32", "32"}, {"1e999", 32, "32", "32"},  {" 20", 20, " 20", "20"},
    };
    for (const Case& c : cases) {
        auto form = run_form({.start = 0, .target = c.text});
        EXPECT_EQ(static_cast<int>(path_of(form->logic().state()).size()), c.length) << c.text;
        EXPECT_EQ(form->text(TextBox::Target), c.box) << c.text;
        // Without live display the replay shows the target as it read it:
        // rounded, halves to even.
        auto replayed = run_form({.start = 0, .target = c.text, .realtime = false});
        EXPECT_EQ(static_cast<int>(path_of(replayed->logic().state()).size()), c.length) << c.text;
        EXPECT_EQ(replayed->text(TextBox::Target), c.shown) << c.text;
    }
}

TEST(Search, TargetOfZeroOrOneMakesNoAttempt) {
    for (const char* t : {"0", "1"}) {
        auto form = run_form({.start = 27, .target = t});
        EXPECT_EQ(form->logic().state().avance, 0);
        EXPECT_EQ(form->logic().state().recule, 0);
        EXPECT_EQ(form->text(TextBox::MaxIndex), "0");
        EXPECT_EQ(form->square(27).caption, "1");
        EXPECT_EQ(form->square(27).fore, kRed);
        for (int n = 0; n < 64; ++n)
            if (n != 27) {
                EXPECT_EQ(form->square(n).caption, "");
            }
    }
}

TEST(Search, CountersBalanceAndRunsAreRepeatable) {
    for (bool detection : {false, true}) {
        auto a = run_form({.start = 36, .target = "64", .detection = detection});
        auto b = run_form({.start = 36, .target = "64", .detection = detection});
        const Module1& m = a->logic().state();
        EXPECT_EQ(path_of(m).size(), 64u);
        EXPECT_EQ(m.avance, b->logic().state().avance);
        EXPECT_EQ(m.recule, b->logic().state().recule);
        EXPECT_EQ(path_of(m), path_of(b->logic().state()));
        const double forward = 63 + m.recule;
        EXPECT_GE(m.avance, forward);
        expect_invariants(m, detection);
    }
}

TEST(Search, InvariantsHoldAfterEveryIteration) {
    // Stopping a run after k attempts leaves it exactly between two iterations.
    for (bool detection : {true, false}) {
        for (int k = 0; k < 600; ++k) {
            auto form = run_form({.start = 9,
                                  .target = "64",
                                  .detection = detection,
                                  .ordering = false,
                                  .attempt_limit = static_cast<std::uint64_t>(k)});
            ASSERT_TRUE(form->logic().last_run().stopped_by_limit);
            ASSERT_EQ(form->logic().state().avance, k);
            expect_invariants(form->logic().state(), detection);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(Search, LiveDisplayNumbersExactlyThePath) {
    // A form that draws every step and one that only keeps the end state
    // must end with the same board and statistics.
    for (bool step_by_step : {true, false}) {
        auto form = test_support::loaded_form({.start = 10, .target = "40"});
        form->live_squares = step_by_step;
        form->logic().command1_click();
        const Module1& m = form->logic().state();
        int refreshes = 0;
        for (int n = 0; n < 64; ++n) {
            const CcaseNB& sq = m.cases[static_cast<std::size_t>(n)];
            EXPECT_EQ(form->square(n).caption, sq.free == 0 ? std::to_string(sq.index) : "");
            EXPECT_EQ(form->square(n).fore, n == 10 ? kRed : kWhite);
            refreshes += form->square(n).refreshes;
        }
        // The end of the run refreshes each square once, the start square
        // once more; drawing step by step refreshes every move besides.
        if (step_by_step) {
            EXPECT_GT(refreshes, 65 + 38);
        } else {
            EXPECT_EQ(refreshes, 65);
        }
        EXPECT_EQ(m.run_stats.av, m.avance);
        EXPECT_EQ(m.run_stats.rec, m.recule);
        EXPECT_EQ(m.run_stats.objectif, "40");
    }
}

TEST(Search, WithoutLiveDisplayOnlyTheStartIsSetThenTheReplayDraws) {
    HeadlessForm* seen = nullptr;
    std::vector<std::string> journal;
    auto form = test_support::loaded_form(
        {.start = 0, .target = "10", .detection = false, .ordering = false, .realtime = false});
    seen = form.get();
    seen->journal = &journal;
    form->logic().command1_click();
    // Between the red "1" of the start and the replay, the search itself sets
    // no caption: the first caption after the start square's is the replay's.
    const auto start_caption = std::find(journal.begin(), journal.end(), "caption 0 1");
    ASSERT_NE(start_caption, journal.end());
    const auto replay = std::find(start_caption, journal.end(), "text Text3 9");
    ASSERT_NE(replay, journal.end());
    for (auto it = start_caption + 1; it != replay; ++it)
        EXPECT_NE(it->rfind("caption", 0), 0u) << *it;
    EXPECT_EQ(form->pauses().size(), 64u);
    // The replay draws and refreshes each of the ten squares of the path.
    for (int n : {0, 10, 4, 14, 20, 3, 9, 19, 2, 8})
        EXPECT_NE(std::find(replay, journal.end(), "refresh " + std::to_string(n)), journal.end())
            << n;
    EXPECT_EQ(form->square(10).caption, "2");
    EXPECT_EQ(form->logic().state().run_stats.objectif, "");  // statistics only after a live run
}

TEST(Search, TimeIsRefreshedEvery8000Attempts) {
    // Plain search from A1 to 64 squares takes millions of attempts; stop it
    // at a known count and compare the refreshes of the time box.
    for (std::uint64_t limit : {7999u, 8000u, 8001u, 40000u}) {
        auto form = run_form({.start = 0,
                              .target = "64",
                              .detection = false,
                              .ordering = false,
                              .attempt_limit = limit});
        const int in_loop = static_cast<int>(limit) / 8000;
        EXPECT_EQ(form->textRefreshes(TextBox::Time), in_loop + 1) << limit;  // + the end
    }
}

TEST(Search, TimeRefreshKeepsItsRhythmPast32Bits) {
    HeadlessForm form;
    form.clock = [] { return 0.0; };
    form.setCheckValue(CheckBox::EarlyDetection, 0);
    form.setCheckValue(CheckBox::Ordering, 0);
    form.logic().form_load();
    form.setText(TextBox::Target, "64");
    FormLogic& logic = form.logic();
    Module1& m = logic.mutable_state();
    mark_start(m, 0);
    m.avance = 8000.0 * 600000 - 3;  // past 2^32, three attempts before a multiple of 8000
    logic.search_tour({.start = 0,
                       .target = "64",
                       .detection = false,
                       .ordering = false,
                       .attempt_limit = std::uint64_t{8000} * 600000 - 3 + 8003});
    EXPECT_EQ(form.textRefreshes(TextBox::Time), 2 + 1);
}

TEST(Search, StartSquareWithoutMovesEndsTheRunCleanly) {
    HeadlessForm form;
    form.clock = [] { return 0.0; };
    form.logic().form_load();
    FormLogic& logic = form.logic();
    Module1& m = logic.mutable_state();
    // A1's only neighbours are taken: the start square has nowhere to go.
    m.cases[10].free = 0;
    m.cases[17].free = 0;
    mark_start(m, 0);
    test_support::recount(m, 0);
    logic.search_tour(logic.requested_run());
    EXPECT_TRUE(logic.last_run().start_exhausted);
    EXPECT_EQ(m.avance, 1);
    EXPECT_EQ(m.cases[0].free, 0);
    EXPECT_EQ(form.square(0).caption, "1");
    EXPECT_EQ(form.text(TextBox::Forward), "1");
}

TEST(Search, NoListSelectedStartsOnA1) {
    HeadlessForm form;
    form.clock = [] { return 0.0; };
    form.logic().form_load();
    form.setText(TextBox::Target, "3");
    form.logic().command1_click();
    EXPECT_EQ(form.logic().state().cases[0].index, 1);
    EXPECT_EQ(form.logic().state().cases[0].free, 0);
}

TEST(EarlyDetection, CornerIsNeverLeftBehind) {
    // From C2 with detection, once the knight stands on B3 with A1 still free,
    // A1 can only be entered from B3: so A1 is always the next square.
    for (int k = 0; k < 400; ++k) {
        auto form = run_form({.start = 10,
                              .target = "64",
                              .detection = true,
                              .ordering = false,
                              .attempt_limit = static_cast<std::uint64_t>(k)});
        const Module1& m = form->logic().state();
        const auto path = path_of(m);
        for (std::size_t i = 0; i + 1 < path.size(); ++i)
            if (path[i] == 17 && std::find(path.begin(), path.begin() + static_cast<long>(i), 0) ==
                                     path.begin() + static_cast<long>(i)) {
                ASSERT_EQ(path[i + 1], 0) << "after " << k << " attempts";
            }
    }
}

TEST(Search, TimeIsRefreshedWhenTheTargetIsReachedOnAMultipleOf8000) {
    // The counters count on from where they stand, so a run of n attempts
    // that starts n short of 8000 reaches its target on attempt 8000 itself.
    struct Case {
        int start;
        const char* target;
        bool detection, ordering, step_by_step;
    };
    const Case cases[] = {{0, "20", false, false, false},
                          {0, "30", true, false, false},
                          {10, "40", true, true, false},
                          {10, "40", false, false, true}};
    for (const Case& c : cases) {
        const RunSetup setup{.start = c.start,
                             .target = c.target,
                             .detection = c.detection,
                             .ordering = c.ordering,
                             .draw_each_step = c.step_by_step};
        const double attempts = run_form(setup)->logic().state().avance;
        ASSERT_LT(attempts, 8000) << c.target;
        auto form = test_support::loaded_form(setup);
        FormLogic& logic = form->logic();
        Module1& m = logic.mutable_state();
        logic.reset_click();
        m.avance = 8000 - attempts;
        mark_start(m, c.start);
        logic.search_tour(test_support::request_of(setup));
        EXPECT_EQ(m.avance, 8000) << c.target;
        EXPECT_EQ(logic.last_run().length, std::atoi(c.target));
        EXPECT_EQ(form->textRefreshes(TextBox::Time), 1 + 1) << c.target;  // + the end
    }
}

namespace {
// A sink that keeps what it is told and asks for a stop at a given tick.
struct StopAtTick final : SearchSink {
    std::uint64_t stop_at = 0;
    bool live = false;
    // Says ahead, once it has seen the tick before, that the next one stops.
    bool tells_ahead = false;
    std::vector<std::uint64_t> ticks;
    std::vector<double> recules;  // told with each tick
    std::vector<int> highest;
    int squares = 0;
    void new_highest(int step) override { highest.push_back(step); }
    bool tick(std::uint64_t avance, std::uint64_t recule) override {
        ticks.push_back(avance);
        recules.push_back(static_cast<double>(recule));
        return avance < stop_at;
    }
    bool stop_pending() const override {
        return tells_ahead && !ticks.empty() && ticks.back() + 8000 >= stop_at;
    }
    bool draws_live() const override { return live; }
    void square_shown(int, int) override { ++squares; }
    void square_cleared(int) override { ++squares; }
};

// The board of a form after its set-up, start marked as step 1.
std::unique_ptr<HeadlessForm> board_from(int start, bool detection, bool ordering) {
    auto form = test_support::loaded_form(
        {.start = start, .target = "64", .detection = detection, .ordering = ordering});
    form->logic().reset_click();
    mark_start(form->logic().mutable_state(), start);
    return form;
}
}  // namespace

TEST(SearchSink, AStopAskedAtATickEndsTheRunThereInEveryLoop) {
    struct Case {
        bool detection, ordering, live;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, false, false},
                          Case{false, false, true}, Case{true, false, true}}) {
        const std::string where = "detection " + std::to_string(c.detection) + " ordering " +
                                  std::to_string(c.ordering) + " live " + std::to_string(c.live);
        auto form = board_from(9, c.detection, c.ordering);
        StopAtTick sink;
        sink.stop_at = 16000;
        sink.live = c.live;
        const SearchInput in{.start = 9, .target = 64, .detect = c.detection, .max_index = 1};
        const RunResult r =
            run_search(form->logic().state().cases, form->logic().state().nb, in, sink);
        EXPECT_TRUE(r.stopped_by_sink) << where;
        EXPECT_FALSE(r.stopped_by_limit) << where;
        EXPECT_EQ(sink.ticks, (std::vector<std::uint64_t>{8000, 16000})) << where;
        EXPECT_EQ(sink.squares > 0, c.live) << where;
        // Stopped where an attempt limit of 16000 stops the literal search;
        // each tick told the steps back the literal search has made by then.
        const literal::Result want = literal::run(9, "64", c.detection, c.ordering, 16000);
        const literal::Result at_first_tick = literal::run(9, "64", c.detection, c.ordering, 8000);
        EXPECT_EQ(sink.recules, (std::vector<double>{at_first_tick.recule, want.recule})) << where;
        EXPECT_EQ(r.avance, want.avance) << where;
        EXPECT_EQ(r.recule, want.recule) << where;
        EXPECT_EQ(r.max_index, want.max_index) << where;
        EXPECT_EQ(sink.highest.back(), want.max_index) << where;
        ASSERT_TRUE(test_support::same_board(want.cases, r.cases)) << where;
        // The path is the one the board holds, step by step.
        for (int k = 0; k < r.length; ++k)
            ASSERT_EQ(r.cases[static_cast<std::size_t>(r.path[static_cast<std::size_t>(k)])].index,
                      k + 1)
                << where;
    }
}

namespace {
// A sink that draws: keeps the step shown on each square, and checks that a
// square is shown only while free and cleared only while shown.
struct DrawnBoard final : SearchSink {
    std::array<int, 64> step{};  // 0: nothing shown
    int shown = 0;
    std::uint64_t moves = 0;  // squares shown in all
    bool consistent = true;   // every highest step came with that many squares drawn
    bool draws_live() const override { return true; }
    void square_shown(int n, int s) override {
        if (step[static_cast<std::size_t>(n)] != 0) consistent = false;
        step[static_cast<std::size_t>(n)] = s;
        ++shown;
        ++moves;
    }
    void square_cleared(int n) override {
        if (step[static_cast<std::size_t>(n)] == 0) consistent = false;
        step[static_cast<std::size_t>(n)] = 0;
        --shown;
    }
    void new_highest(int s) override {
        // The start square is drawn by the caller, not by the run.
        if (shown != s - 1) consistent = false;
    }
    bool tick(std::uint64_t, std::uint64_t) override { return true; }
};
}  // namespace

TEST(SearchSink, ALiveRunDrawsExactlyThePathAsItGoes) {
    // Long enough runs for dead ends, walks back and refused moves, ended by
    // the target or by the limit; with the ordering the walk runs on numbers,
    // drawn as board squares.
    for (bool detection : {false, true}) {
        for (bool ordering : {false, true}) {
            for (int start : {0, 27, 50}) {
                const std::string where = "detection " + std::to_string(detection) + " ordering " +
                                          std::to_string(ordering) + " start " +
                                          std::to_string(start);
                auto form = board_from(start, detection, ordering);
                const SearchInput in{.start = start,
                                     .target = 64,
                                     .detect = detection,
                                     .max_attempts = 30000,
                                     .max_index = 1};
                DrawnBoard drawn;
                const RunResult r =
                    run_search(form->logic().state().cases, form->logic().state().nb, in, drawn);
                StopAtTick quiet;
                quiet.stop_at = kNoAttemptLimit;
                const RunResult q =
                    run_search(form->logic().state().cases, form->logic().state().nb, in, quiet);
                EXPECT_TRUE(drawn.consistent) << where;
                // Every move forward is drawn, each step back taking one off.
                EXPECT_EQ(drawn.moves, static_cast<std::uint64_t>(r.length - 1) + r.recule)
                    << where;
                EXPECT_EQ(r.avance, q.avance) << where;
                EXPECT_EQ(r.recule, q.recule) << where;
                for (std::size_t n = 0; n < 64; ++n) {
                    const CcaseNB& sq = r.cases[n];
                    const bool drawn_by_run = sq.free == kFalse && static_cast<int>(n) != start;
                    EXPECT_EQ(drawn.step[n], drawn_by_run ? sq.index : 0) << where << " " << n;
                    EXPECT_EQ(sq.index, q.cases[n].index) << where << " " << n;
                    EXPECT_EQ(sq.destination, q.cases[n].destination) << where << " " << n;
                    EXPECT_EQ(sq.contrainte, q.cases[n].contrainte) << where << " " << n;
                    EXPECT_EQ(sq.nborigine, q.cases[n].nborigine) << where << " " << n;
                }
            }
        }
    }
}

TEST(SearchSink, TheSharedSearchAndTheWindowLogicHonourAStop) {
    // A long plain run over helper threads: once the sink says stop, no
    // further tick comes and the run ends stopped, short of the target.
    auto form = board_from(0, false, false);
    SearchPool pool(3);
    StopAtTick sink;
    sink.stop_at = 8000 * 400;
    const SearchInput in{.start = 0,
                         .target = 64,
                         .max_index = 1,
                         .sharing = {.alone_for = 1000, .split_depth = 30}};
    const RunResult r =
        run_search(form->logic().state().cases, form->logic().state().nb, in, sink, &pool);
    EXPECT_TRUE(r.stopped_by_sink);
    EXPECT_LT(r.length, 64);
    EXPECT_EQ(sink.ticks.back(), sink.stop_at);
    EXPECT_GE(r.avance, sink.stop_at);

    int stopped = 0;
    // A stop told ahead (the window's interrupt is, as soon as it is set)
    // ends the sharing at once, for every option set: the run stops at the
    // tick, or just after the subtree the tick falls in, on a board that the
    // run on one thread leaves after as many attempts (so that a stopped run
    // goes on exactly, see resume_test.cpp).
    for (const bool detection : {false, true}) {
        for (const bool ordering : {false, true}) {
            for (const std::uint64_t at : {8000 * 5, 8000 * 21, 8000 * 400}) {
                // a1 plain, d1 with the test, c7 with the ordering: long enough.
                const int start = ordering ? 50 : detection ? 3 : 0;
                auto board = board_from(start, detection, ordering);
                const Module1& m = board->logic().state();
                SearchInput in{
                    .start = start,
                    .target = 64,
                    .detect = detection,
                    .max_index = 1,
                    .sharing = {.alone_for = 1000, .split_depth = 30, .detect_split_depth = 24}};
                StopAtTick told;
                told.stop_at = at;
                told.tells_ahead = true;
                const RunResult a = run_search(m.cases, m.nb, in, told, &pool);
                const std::string where = std::string(detection ? "detection" : "plain") +
                                          (ordering ? "+ordering" : "") + " at " +
                                          std::to_string(at);
                if (!a.stopped_by_sink) continue;  // the run ended before
                ++stopped;
                EXPECT_EQ(told.ticks.back(), at) << where;
                StopAtTick never;
                never.stop_at = kNoAttemptLimit;
                in.max_attempts = a.avance;
                const RunResult b = run_search(m.cases, m.nb, in, never);
                EXPECT_EQ(a.recule, b.recule) << where;
                EXPECT_EQ(a.head, b.head) << where;
                EXPECT_EQ(a.first_slot, b.first_slot) << where;
                EXPECT_EQ(told.highest, never.highest) << where;
                for (std::size_t n = 0; n < 64; ++n) {
                    EXPECT_EQ(a.cases[n].free, b.cases[n].free) << where << " " << n;
                    EXPECT_EQ(a.cases[n].index, b.cases[n].index) << where << " " << n;
                    EXPECT_EQ(a.cases[n].origine, b.cases[n].origine) << where << " " << n;
                    EXPECT_EQ(a.cases[n].destination, b.cases[n].destination) << where << " " << n;
                    EXPECT_EQ(a.cases[n].contrainte, b.cases[n].contrainte) << where << " " << n;
                    EXPECT_EQ(a.cases[n].nborigine, b.cases[n].nborigine) << where << " " << n;
                }
            }
        }
    }
    EXPECT_GE(stopped, 8);

    // The window logic stops at the first tick once its interrupt is set.
    std::atomic<bool> interrupt{true};
    auto run =
        test_support::run_form({.start = 0, .target = "64", .detection = false, .ordering = false},
                               {.interrupt = &interrupt});
    EXPECT_TRUE(run->logic().last_run().stopped_by_sink);
    EXPECT_EQ(run->logic().state().avance, 8000);
}

TEST(RunInterface, TheClickAsksForWhatItsControlsHold) {
    struct Case {
        int column, row;  // -1: no selection
        const char* target;
        int detection, ordering, live;
        int start;  // the start asked for
    };
    const Case cases[] = {{-1, -1, "55", 1, 1, 1, 0},
                          {2, 1, "70", 0, 1, 0, 10},
                          {7, 7, " 12abc", 1, 0, 1, 63},
                          {3, -1, "", 0, 0, 0, 3},
                          {-1, 4, "-3", 1, 1, 0, 32}};
    for (const Case& c : cases) {
        HeadlessForm form;
        form.logic().form_load();
        form.setListIndex(ListBox::StartColumn, c.column);
        form.setListIndex(ListBox::StartRow, c.row);
        form.setText(TextBox::Target, c.target);
        form.setCheckValue(CheckBox::EarlyDetection, c.detection);
        form.setCheckValue(CheckBox::Ordering, c.ordering);
        form.setCheckValue(CheckBox::LiveDisplay, c.live);
        const RunRequest r = form.logic().requested_run();
        EXPECT_EQ(r.start, c.start) << c.column << "/" << c.row;
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.detection, c.detection == 1) << c.target;
        EXPECT_EQ(r.ordering, c.ordering == 1) << c.target;
        EXPECT_EQ(r.live_display, c.live == 1) << c.target;
        EXPECT_FALSE(r.attempt_limit) << c.target;
    }
}

TEST(RunInterface, ObserversFollowTheirOwnRunOnly) {
    // The first run is stopped by its interrupt and heard by its tick
    // observer; the next run on the same logic has neither.
    std::atomic<bool> interrupt{true};
    int ticks = 0;
    const RunSetup plain{.start = 0, .target = "64", .detection = false, .ordering = false};
    auto form =
        run_form(plain, {.interrupt = &interrupt, .on_tick = [&ticks](std::uint64_t) { ++ticks; }});
    ASSERT_TRUE(form->logic().last_run().stopped_by_sink);
    EXPECT_EQ(ticks, 1);
    RunRequest next = test_support::request_of(plain);
    next.attempt_limit = 20000;
    form->logic().run(next);
    EXPECT_FALSE(form->logic().last_run().stopped_by_sink);
    EXPECT_TRUE(form->logic().last_run().stopped_by_limit);
    EXPECT_EQ(form->logic().state().avance, 20000);
    EXPECT_EQ(ticks, 1);
    // Nor does the request's limit outlive its run.
    form->logic().run({.start = 0, .target = "20", .detection = false, .ordering = false});
    EXPECT_FALSE(form->logic().last_run().stopped());
    EXPECT_EQ(form->logic().last_run().length, 20);
}

TEST(Search, ARunThatPassesMidnightTakesItsTimeModuloOneDay) {
    const double second = 1.0 / 86400;
    EXPECT_DOUBLE_EQ(elapsed_between(0.25, 0.5), 0.25);
    EXPECT_DOUBLE_EQ(elapsed_between(0.5, 0.5), 0.0);
    EXPECT_NEAR(elapsed_between(1 - 2 * second, 3 * second), 5 * second, 1e-12);

    // Started at 23:59:58 (the set-up and "Begin simulation" read the
    // clock), ended at 00:00:03.
    for (bool realtime : {true, false}) {
        auto form = test_support::loaded_form({.start = 0, .target = "20", .realtime = realtime});
        int reads = 0;
        form->clock = [&reads, second] { return ++reads <= 2 ? 1 - 2 * second : 3 * second; };
        form->logic().command1_click();
        EXPECT_EQ(form->text(TextBox::Time), "00:00:05") << realtime;
        EXPECT_NEAR(form->logic().state().t_elapsed, 5 * second, 1e-12) << realtime;
    }
}
