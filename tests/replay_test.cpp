// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>

#include "form/convert.h"
#include "test_support.h"

using namespace pdc;

TEST(Gradient, TellingRowsHoldToTheUnit) {
    struct Row {
        int step, r, g, b;
    };
    const Row rows[] = {{1, 0, 55, 0},   {21, 0, 255, 0}, {22, 0, 235, 55}, {33, 0, 15, 165},
                        {34, 0, 0, 175}, {42, 0, 0, 255}, {43, 45, 0, 255}, {55, 165, 0, 15},
                        {56, 175, 0, 0}, {64, 255, 0, 0}};
    for (const Row& r : rows) EXPECT_EQ(gradient_colour(r.step), rgb(r.r, r.g, r.b)) << r.step;
    for (int c = 1; c <= 64; ++c) EXPECT_LE(gradient_colour(c), 0xFFFFFFu) << c;
}

namespace {
struct ReplayTest : ::testing::Test {
    std::unique_ptr<HeadlessForm> form =
        test_support::run_form({.start = 10, .target = "55", .realtime = true});
    FormLogic& logic = form->engine;
    Module1& m = logic.mutable_state();
};
}  // namespace

TEST_F(ReplayTest, ProgressionRedrawsTheTourStepByStep) {
    form->setListIndex(ListBox::StartColumn, 5);
    form->setListIndex(ListBox::StartRow, 6);
    std::vector<std::string> journal;
    form->journal = &journal;
    logic.progress_click();
    // Slider position 5 at start-up: 300 ms after each of the 64 steps.
    EXPECT_EQ(form->pauses(), std::vector<int>(64, 300));
    int drawn = 0;
    for (int n = 0; n < 64; ++n) {
        const CcaseNB& sq = m.cases[static_cast<std::size_t>(n)];
        const auto& shown = form->square(n);
        if (sq.free == 0) {
            ++drawn;
            EXPECT_NE(std::find(journal.begin(), journal.end(), "refresh " + std::to_string(n)),
                      journal.end())
                << "square " << n << " is drawn but never refreshed";
            EXPECT_EQ(shown.caption, std::to_string(sq.index));
            EXPECT_EQ(shown.back, gradient_colour(sq.index));
            EXPECT_EQ(shown.fore, sq.index == 1 ? kRed : kWhite);
        } else {
            EXPECT_EQ(shown.caption, "");
            EXPECT_EQ(shown.back, kButtonFace);
        }
    }
    EXPECT_EQ(drawn, 55);
    EXPECT_EQ(form->listIndex(ListBox::StartColumn), 2);  // start square C2
    EXPECT_EQ(form->listIndex(ListBox::StartRow), 1);
    // Boxes first, in order, each refreshed before the board is drawn: C2 to
    // 55 squares takes 54 attempts and no step back, within the same second.
    const std::vector<std::string> head(journal.begin() + 192, journal.begin() + 200);
    EXPECT_EQ(head, (std::vector<std::string>{"text Text3 54", "refresh Text3", "text Text4 0",
                                              "refresh Text4", "text temps 00:00:00",
                                              "refresh temps", "text Text2 55", "refresh Text2"}));
}

TEST_F(ReplayTest, GradientOffUsesButtonFaceAndNegativeDelayDoesNotPause) {
    m.gradient_flag = 0;
    m.delay_ms = -900;
    logic.progress_click();
    for (int n = 0; n < 64; ++n) EXPECT_EQ(form->square(n).back, kButtonFace);
    EXPECT_EQ(form->pauses(), std::vector<int>(64, 0));
}

TEST_F(ReplayTest, ProgressionShowsTheTargetTextRounded) {
    struct Case {
        const char* text;
        const char* shown;
    };
    for (const Case& c : {Case{"abc", "0"}, Case{"12.5", "12"}, Case{"13.5", "14"},
                          Case{"1e9", "32767"}, Case{"-40000", "-32768"}}) {
        form->setText(TextBox::Target, c.text);
        logic.progress_click();
        EXPECT_EQ(form->text(TextBox::Target), c.shown) << c.text;
        int drawn = 0;
        for (int n = 0; n < 64; ++n) drawn += !form->square(n).caption.empty();
        EXPECT_EQ(drawn, 55) << c.text;
    }
}

TEST(Replay, DrawsOnlySquaresOnThePathWithAStepFrom1To64) {
    HeadlessForm form;
    form.engine.form_load();
    std::array<CcaseNB, 64> board{};  // new squares: all fields 0, so "on the path"
    board[3].index = 1;
    board[4].index = 64;
    board[5].index = 65;
    board[6].index = -1;
    board[7].index = 2;
    board[7].free = -1;  // free squares are never drawn
    form.engine.replay_tour("5", "6", 0, 55, board);
    EXPECT_EQ(form.square(3).caption, "1");
    EXPECT_EQ(form.square(4).caption, "64");
    EXPECT_EQ(form.square(5).caption, "");
    EXPECT_EQ(form.square(6).caption, "");
    EXPECT_EQ(form.square(7).caption, "");
    EXPECT_EQ(form.square(0).caption, "");  // index 0 is no step
    EXPECT_EQ(form.text(TextBox::Forward), "5");
    EXPECT_EQ(form.text(TextBox::Back), "6");
    EXPECT_EQ(form.listIndex(ListBox::StartColumn), 3);
    EXPECT_EQ(form.listIndex(ListBox::StartRow), 0);
}

TEST(Replay, AfterResetShowsZeroCountersAndNoNumber) {
    auto form = test_support::run_form({.start = 0, .target = "20"});
    form->engine.reset_click();
    form->engine.progress_click();
    EXPECT_EQ(form->text(TextBox::Forward), "0");
    EXPECT_EQ(form->text(TextBox::Back), "0");
    EXPECT_EQ(form->text(TextBox::Time), "00:00:00");
    for (int n = 0; n < 64; ++n) EXPECT_EQ(form->square(n).caption, "");
    EXPECT_EQ(form->pauses().size(), 64u);
}
