// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>

#include "form/convert.h"
#include "test_support.h"

using namespace pdc;

// The rows sit at both ends of each ramp. The rising channel gains 10 a step and the falling one
// loses 20: step 21 has green 255, step 22 has green 235 with blue 55, and by step 33 green is 15
// and blue 165. Step 34 has green at 0, not below it.
TEST(Gradient, TellingRowsHoldToTheUnit) {
    struct Row {
        int step, r, g, b;
    };
    const Row rows[] = {{1, 0, 55, 0},   {21, 0, 255, 0}, {22, 0, 235, 55}, {33, 0, 15, 165},
                        {34, 0, 0, 175}, {42, 0, 0, 255}, {43, 45, 0, 255}, {55, 165, 0, 15},
                        {56, 175, 0, 0}, {64, 255, 0, 0}};
    for (const Row& r : rows) EXPECT_EQ(gradient_colour(r.step), rgb(r.r, r.g, r.b)) << r.step;
    // The bound keeps each step's colour within three bytes, so it cannot equal the button face,
    // 2147483663, which the replay gives to emptied squares.
    for (int c = 1; c <= 64; ++c) EXPECT_LE(gradient_colour(c), 0xFFFFFFu) << c;
}

namespace {
// Each test starts after a finished live run of 55 squares from square 10. The references are
// initialised from form, so form must stay declared first; writing through m changes the state the
// next click reads.
struct ReplayTest : ::testing::Test {
    std::unique_ptr<HeadlessForm> form =
        test_support::run_form({.start = 10, .target = "55", .realtime = true});
    FormLogic& logic = form->logic();
    Module1& m = logic.mutable_state();
};

// The square that holds step c of the tour on the form's board, or -1.
int square_of_step(const Module1& m, int c) {
    // Both fields are tested because a free square may still carry a step number, which does not
    // put it on the path.
    for (int n = 0; n < 64; ++n) {
        const CcaseNB& sq = m.cases[static_cast<std::size_t>(n)];
        if (sq.free == 0 && sq.index == c) return n;
    }
    return -1;
}
}  // namespace

TEST_F(ReplayTest, ProgressionShowsTheEmptiedBoardThenRedrawsTheTourStepByStep) {
    // The lists are moved off the run's start on purpose: square 10 is column 2, row 1, and the
    // last two checks show that the replay puts them back.
    form->setListIndex(ListBox::StartColumn, 5);
    form->setListIndex(ListBox::StartRow, 6);
    std::vector<std::string> journal;
    // Attached after the fixture's run, so the first entry comes from the click.
    form->journal = &journal;
    logic.progress_click();
    // Slider position 5 at start-up: 300 ms after each of the 64 steps.
    EXPECT_EQ(form->pauses(), std::vector<int>(64, 300));

    // First every square emptied (white on button face) and refreshed at
    // once, one after the other, so that the emptied board shows...
    std::vector<std::string> expected;
    for (int n = 0; n < 64; ++n) {
        const std::string sq = std::to_string(n);
        // An empty caption leaves its entry ending in the space after the square number.
        expected.insert(expected.end(), {"caption " + sq + " ", "fore " + sq + " 16777215",
                                         "back " + sq + " 2147483663", "refresh " + sq});
    }
    // ...then the boxes, each refreshed: C2 to 55 squares takes 54 attempts
    // and no step back, within the same second...
    expected.insert(expected.end(),
                    {"text Text3 54", "refresh Text3", "text Text4 0", "refresh Text4",
                     "text temps 00:00:00", "refresh temps", "text Text2 55", "refresh Text2"});
    // The prefix is 64 * 4 + 8 = 264 entries. A shorter journal would put the iterators below past
    // its end, so this has to stop the test.
    ASSERT_GT(journal.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(journal.begin(),
                                       journal.begin() + static_cast<long>(expected.size())),
              expected);
    // ...and only then the tour, each square drawn refreshed before the
    // pause that follows it.
    const std::vector<std::string> drawing(journal.begin() + static_cast<long>(expected.size()),
                                           journal.end());
    int drawn = 0;
    for (int n = 0; n < 64; ++n) {
        const CcaseNB& sq = m.cases[static_cast<std::size_t>(n)];
        const auto& shown = form->square(n);
        if (sq.free == 0) {
            ++drawn;
            const auto caption =
                std::find(drawing.begin(), drawing.end(),
                          "caption " + std::to_string(n) + " " + std::to_string(sq.index));
            // Each search starts where the one before ended, which checks the order caption,
            // refresh, pause. If one is missing, the later searches stay at end() and the
            // comparison fails.
            const auto refresh = std::find(caption, drawing.end(), "refresh " + std::to_string(n));
            EXPECT_LT(std::find(refresh, drawing.end(), std::string("pause 300")), drawing.end())
                << "square " << n << " is not refreshed before a pause";
            EXPECT_EQ(shown.caption, std::to_string(sq.index));
            EXPECT_EQ(shown.fore, sq.index == 1 ? kRed : kWhite);
        } else {
            EXPECT_EQ(shown.caption, "");
            EXPECT_EQ(shown.back, kButtonFace);
        }
    }
    EXPECT_EQ(drawn, 55);
    // The gradient's colours, as red, green and blue, for the steps of a
    // tour of 55 squares.
    struct Known {
        int step;
        Colour back;
    };
    for (const Known& k :
         {Known{1, rgb(0, 55, 0)}, Known{21, rgb(0, 255, 0)}, Known{22, rgb(0, 235, 55)},
          Known{33, rgb(0, 15, 165)}, Known{34, rgb(0, 0, 175)}, Known{42, rgb(0, 0, 255)},
          Known{43, rgb(45, 0, 255)}, Known{55, rgb(165, 0, 15)}}) {
        const int n = square_of_step(m, k.step);
        // A missing step gives -1, which must not reach square() as an index.
        ASSERT_GE(n, 0) << k.step;
        EXPECT_EQ(form->square(n).back, k.back) << "step " << k.step;
    }
    EXPECT_EQ(form->listIndex(ListBox::StartColumn), 2);  // start square C2
    EXPECT_EQ(form->listIndex(ListBox::StartRow), 1);
}

// A negative delay still records one pause for each of the 64 steps, each of length 0.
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
    // Halves go to the even neighbour, text without a number gives 0, and values beyond the 16-bit
    // range stop at its nearest end.
    for (const Case& c : {Case{"abc", "0"}, Case{"12.5", "12"}, Case{"13.5", "14"},
                          Case{"1e9", "32767"}, Case{"-40000", "-32768"}}) {
        form->setText(TextBox::Target, c.text);
        logic.progress_click();
        EXPECT_EQ(form->text(TextBox::Target), c.shown) << c.text;
        int drawn = 0;
        // Each click empties the board before drawing, so the count stays 55 through all five
        // texts; the target text does not change which squares are drawn.
        for (int n = 0; n < 64; ++n) drawn += !form->square(n).caption.empty();
        EXPECT_EQ(drawn, 55) << c.text;
    }
}

// The board is handed in directly, so no search is needed, and steps 0, 65 and -1 try both sides
// of the accepted range.
TEST(Replay, DrawsOnlySquaresOnThePathWithAStepFrom1To64) {
    HeadlessForm form;
    form.logic().form_load();
    std::array<CcaseNB, 64> board{};  // new squares: all fields 0, so "on the path"
    board[3].index = 1;
    board[4].index = 64;
    board[5].index = 65;
    board[6].index = -1;
    board[7].index = 2;
    board[7].free = -1;  // free squares are never drawn
    form.logic().replay_tour("5", "6", 0, 55, board);
    EXPECT_EQ(form.square(3).caption, "1");
    EXPECT_EQ(form.square(4).caption, "64");
    EXPECT_EQ(form.square(5).caption, "");
    EXPECT_EQ(form.square(6).caption, "");
    EXPECT_EQ(form.square(7).caption, "");
    EXPECT_EQ(form.square(0).caption, "");  // index 0 is no step
    EXPECT_EQ(form.text(TextBox::Forward), "5");
    EXPECT_EQ(form.text(TextBox::Back), "6");
    // The start lists follow the square holding step 1: square 3 is column 3, row 0.
    EXPECT_EQ(form.listIndex(ListBox::StartColumn), 3);
    EXPECT_EQ(form.listIndex(ListBox::StartRow), 0);
}

TEST(Replay, AfterResetShowsZeroCountersAndNoNumber) {
    auto form = test_support::run_form({.start = 0, .target = "20"});
    form->logic().reset_click();
    form->logic().progress_click();
    EXPECT_EQ(form->text(TextBox::Forward), "0");
    EXPECT_EQ(form->text(TextBox::Back), "0");
    EXPECT_EQ(form->text(TextBox::Time), "00:00:00");
    for (int n = 0; n < 64; ++n) EXPECT_EQ(form->square(n).caption, "");
    // The replay goes through all 64 steps and pauses after each, even when no square is drawn.
    EXPECT_EQ(form->pauses().size(), 64u);
}
