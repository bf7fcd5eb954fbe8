// SPDX-License-Identifier: MIT
// The engine against the plain implementation of literal_search.cpp: every
// start square, every combination of the two options, a spread of targets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "literal_search.h"
#include "test_support.h"

using namespace pdc;

namespace {

// The instantiation below fills this by position, so swapping the two fields would swap the
// options without a compile error.
struct Options {
    bool detection;
    bool ordering;
};

void expect_same(const literal::Result& want, const test_support::RunSetup& s) {
    auto form = test_support::run_form(s);
    const Module1& m = form->logic().state();
    const std::string where = "start " + std::to_string(s.start) + " target '" + s.target +
                              "' detection " + std::to_string(s.detection) + " ordering " +
                              std::to_string(s.ordering);
    ASSERT_EQ(m.avance, want.avance) << where;
    ASSERT_EQ(m.recule, want.recule) << where;
    ASSERT_EQ(m.max_index, want.max_index) << where;
    ASSERT_EQ(form->logic().last_run().stopped_by_limit, want.gave_up) << where;
    ASSERT_TRUE(test_support::same_board(want.cases, m.cases)) << where;
    // The time box is refreshed at each multiple of 8000 and once at the end.
    ASSERT_EQ(form->textRefreshes(TextBox::Time), want.time_refreshes + 1) << where;
}

class Differential : public ::testing::TestWithParam<Options> {};

}  // namespace

TEST_P(Differential, SameBoardAndCountersOnEveryStartSquare) {
    const Options o = GetParam();
    // Long plain runs are cut at the same attempt count on both sides.
    const std::uint64_t limit = 60000;
    // Targets are passed as text, as the form receives them. The list includes a fraction, 12.5,
    // and a number larger than the 64 squares, 100. With 64 starts each, the eleven targets make
    // 704 comparisons per option pair.
    for (const char* target : {"0", "1", "2", "9", "23", "41", "55", "63", "64", "12.5", "100"}) {
        for (int start = 0; start < 64; ++start) {
            // The reference takes its limit as a double, which holds 60000 exactly, so both sides
            // stop at the same count.
            const literal::Result want =
                literal::run(start, target, o.detection, o.ordering, static_cast<double>(limit));
            expect_same(want, {.start = start,
                               .target = target,
                               .detection = o.detection,
                               .ordering = o.ordering,
                               .attempt_limit = limit});
            // Without this check the loops would go on after a mismatch and could report hundreds
            // more.
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST_P(Differential, FullToursWithoutCap) {
    const Options o = GetParam();
    // With the ordering every full tour is quick; without it only some start
    // squares finish in a reasonable number of attempts.
    std::vector<int> starts;
    // The fewer options are on, the fewer starts are listed. These runs are given no limit, so an
    // added start that searches for long holds up the whole test.
    if (o.ordering) {
        for (int s = 0; s < 64; ++s) starts.push_back(s);
    } else if (o.detection) {
        starts = {0, 1, 36};
    } else {
        starts = {1};
    }
    for (int start : starts) {
        // Neither side names a limit here, so each uses its own default. expect_same still
        // compares whether the runs were cut short.
        const literal::Result want = literal::run(start, "64", o.detection, o.ordering);
        expect_same(
            want,
            {.start = start, .target = "64", .detection = o.detection, .ordering = o.ordering});
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST_P(Differential, StepByStepDisplayAndNoDisplayRunTheSameSearch) {
    // The window draws every step, the companion command only the end, and a
    // run without live display draws nothing: all three make the same search.
    const Options o = GetParam();
    const std::uint64_t limit = 20000;
    for (const char* target : {"17", "64"}) {
        // Every third square, 0 to 63, gives 22 starts for each target.
        for (int start = 0; start < 64; start += 3) {
            // The reference has no display setting, so one result serves both runs of the inner
            // loop.
            const literal::Result want =
                literal::run(start, target, o.detection, o.ordering, static_cast<double>(limit));
            // The live display and the drawing of each step are switched together, both on and
            // then both off. expect_same also compares the number of time box refreshes, so that
            // count must not depend on the display.
            for (bool realtime : {true, false}) {
                expect_same(want, {.start = start,
                                   .target = target,
                                   .detection = o.detection,
                                   .ordering = o.ordering,
                                   .realtime = realtime,
                                   .attempt_limit = limit,
                                   .draw_each_step = realtime});
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllOptions, Differential,
                         ::testing::Values(Options{false, false}, Options{true, false},
                                           Options{false, true}, Options{true, true}),
                         [](const auto& info) {
                             // The first part is made a std::string so that + joins text; two
                             // plain literals can't be added. Options{true, false} becomes
                             // "DetectionNoOrdering".
                             return std::string(info.param.detection ? "Detection"
                                                                     : "NoDetection") +
                                    (info.param.ordering ? "Ordering" : "NoOrdering");
                         });

TEST(DifferentialTables, SetUpMatchesForBothOrderings) {
    for (bool ordering : {false, true}) {
        const literal::Result want = literal::build(ordering);
        HeadlessForm form;
        form.setCheckValue(CheckBox::Ordering, ordering ? 1 : 0);
        form.logic().init_board();
        for (std::size_t s = 0; s <= 64; ++s) {
            for (std::size_t k = 0; k < 9; ++k) {
                ASSERT_EQ(form.logic().state().nb[s][k], want.nb[s][k]) << s << "/" << k;
                if (want.nb[s][k] == -1) break;
            }
            ASSERT_EQ(form.logic().state().cases[s].nborigine, want.cases[s].nborigine);
        }
    }
}
