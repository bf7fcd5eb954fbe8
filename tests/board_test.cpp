// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ui/headless_form.h"

using namespace pdc;

namespace {
// Checks the board tables that init_board builds, driven through a HeadlessForm as a user would
// drive the window. BoardTest ticks or clears the ordering box, has the logic build the board,
// then reads the neighbour rows and per-square counts straight from the shared Module1 state.
// row_of turns one fixed-size row into a vector that ends with its -1, so a test compares a row's
// moves, their order and its length at once. The last two tests go through form_load instead, for
// the window's defaults and for clicks on squares.
std::vector<int> row_of(const Module1& m, int s) {
    std::vector<int> r;
    for (int k = 0; k < 9; ++k) {
        r.push_back(m.nb[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)]);
        // The terminator is pushed before the loop stops, so expected rows end in -1. A square
        // with eight moves fills all nine slots.
        if (r.back() == -1) break;
    }
    return r;
}

// The members are initialised in the order they are declared: logic refers into form and m into
// logic, so this order must stay. GoogleTest builds a new fixture for each test, so no test sees
// another's board.
struct BoardTest : ::testing::Test {
    HeadlessForm form;
    FormLogic& logic = form.logic();
    Module1& m = logic.mutable_state();
    // The box has to be set before init_board, because the set-up takes the ordering from the
    // form.
    void build(bool ordering) {
        form.setCheckValue(CheckBox::Ordering, ordering ? 1 : 0);
        logic.init_board();
    }
};
}  // namespace

TEST_F(BoardTest, RowsAsBuiltRunInAscendingSquareOrder) {
    build(false);
    EXPECT_EQ(row_of(m, 0), (std::vector<int>{10, 17, -1}));
    EXPECT_EQ(row_of(m, 7), (std::vector<int>{13, 22, -1}));
    EXPECT_EQ(row_of(m, 27), (std::vector<int>{10, 12, 17, 21, 33, 37, 42, 44, -1}));
    EXPECT_EQ(row_of(m, 63), (std::vector<int>{46, 53, -1}));
    EXPECT_EQ(row_of(m, 64), (std::vector<int>{49, 58, -1}));
    // Row 64 is checked too: it continues the numbering as row 8, column 0, and its moves 49 and
    // 58 lie on the board.
    for (int s = 0; s <= 64; ++s) {
        const auto r = row_of(m, s);
        // The bound k + 1 < r.size() leaves out the closing -1, which would break the ascending
        // order.
        for (std::size_t k = 1; k + 1 < r.size(); ++k) EXPECT_LT(r[k - 1], r[k]) << "row " << s;
    }
}

// Compares knight_move with the built rows for all 64 by 64 pairs, including a square with itself.
// The -1 in a row can't match, since b starts at 0.
TEST_F(BoardTest, KnightMovesAndNamesFollowTheSquareNumbers) {
    build(false);
    for (int a = 0; a < 64; ++a) {
        const auto r = row_of(m, a);
        for (int b = 0; b < 64; ++b)
            EXPECT_EQ(knight_move(a, b), std::find(r.begin(), r.end(), b) != r.end())
                << a << " to " << b;
    }
    EXPECT_EQ(square_name(0), "a1");
    EXPECT_EQ(square_name(7), "h1");
    EXPECT_EQ(square_name(56), "a8");
    EXPECT_EQ(square_name(63), "h8");
}

TEST_F(BoardTest, AccessibilityCountsMatchTheBoardTable) {
    build(true);
    const int table[8][8] = {{2, 3, 4, 4, 4, 4, 3, 2}, {3, 4, 6, 6, 6, 6, 4, 3},
                             {4, 6, 8, 8, 8, 8, 6, 4}, {4, 6, 8, 8, 8, 8, 6, 4},
                             {4, 6, 8, 8, 8, 8, 6, 4}, {4, 6, 8, 8, 8, 8, 6, 4},
                             {3, 4, 6, 6, 6, 6, 4, 3}, {2, 3, 4, 4, 4, 4, 3, 2}};
    for (int shown = 0; shown < 8; ++shown)
        for (int col = 0; col < 8; ++col) {
            // Squares count from a1 upwards, while the table is written as a board is seen: shown
            // 0 gives ligne 7, squares 56 to 63.
            const int ligne = 7 - shown;  // the table starts with row "8"
            EXPECT_EQ(m.cases[static_cast<std::size_t>(ligne * 8 + col)].nborigine,
                      table[shown][col]);
        }
    // The extra entry after h8 has fixed values. Its count of 9 is above the 8 that a real square
    // can reach.
    const CcaseNB& s = m.cases[64];
    EXPECT_EQ(s.ligne, 8);
    EXPECT_EQ(s.colonne, 0);
    EXPECT_EQ(s.current, 64);
    EXPECT_EQ(s.free, -1);
    EXPECT_EQ(s.index, -77);
    EXPECT_EQ(s.contrainte, 0);
    EXPECT_EQ(s.nborigine, 9);
}

// Rows are sorted by the neighbours' counts, and equal counts keep their ascending order. From b2
// the plain row is 3, 19, 24, 26 with counts 4, 8, 4, 8, so the sorted row is 3, 24, 19, 26.
TEST_F(BoardTest, OrderingSortsRowsStablyByAccessibility) {
    build(true);
    EXPECT_EQ(row_of(m, 0), (std::vector<int>{10, 17, -1}));
    EXPECT_EQ(row_of(m, 1), (std::vector<int>{16, 11, 18, -1}));
    EXPECT_EQ(row_of(m, 9), (std::vector<int>{3, 24, 19, 26, -1}));
    EXPECT_EQ(row_of(m, 10), (std::vector<int>{0, 4, 16, 25, 20, 27, -1}));
    EXPECT_EQ(row_of(m, 27), (std::vector<int>{10, 12, 17, 33, 21, 37, 42, 44, -1}));
    EXPECT_EQ(row_of(m, 57), (std::vector<int>{40, 51, 42, -1}));
    EXPECT_EQ(row_of(m, 63), (std::vector<int>{46, 53, -1}));
    EXPECT_EQ(row_of(m, 64), (std::vector<int>{49, 58, -1}));

    HeadlessForm plain_form;
    plain_form.setCheckValue(CheckBox::Ordering, 0);
    plain_form.logic().init_board();
    int differing = 0;
    for (int s = 0; s < 64; ++s) differing += row_of(m, s) != row_of(plain_form.logic().state(), s);
    // Sorting leaves 8 of the 64 rows as they were, among them the corners, whose two moves have
    // equal counts. The counts themselves must not depend on the ordering.
    EXPECT_EQ(differing, 56);
    for (int s = 0; s < 64; ++s)
        EXPECT_EQ(m.cases[static_cast<std::size_t>(s)].nborigine,
                  plain_form.logic().state().cases[static_cast<std::size_t>(s)].nborigine);
}

TEST_F(BoardTest, RepeatedSetUpGivesTheSameTablesAndUntickingRestoresAscendingRows) {
    build(true);
    const auto ordered = m.nb;
    logic.init_board();
    EXPECT_EQ(m.nb, ordered);
    // The same logic object is used again, so this shows that no sorted order survives from the
    // earlier set-ups.
    build(false);
    EXPECT_EQ(row_of(m, 1), (std::vector<int>{11, 16, 18, -1}));
}

TEST_F(BoardTest, SetUpResetsTheRunAndKeepsWhatItShouldKeep) {
    build(true);
    m.cases[5].origine = 12;
    m.cases[5].destination = 22;
    m.avance = 99;
    m.recule = 7;
    m.max_index = 30;
    m.realtime_flag = -1;
    m.detect_flag = 1;
    m.delay_ms = 1234;
    m.gradient_flag = 0;
    m.run_stats.objectif = "40";
    form.setText(TextBox::Target, "40");
    // The clock is replaced before the set-up, which takes t_start from it.
    form.clock = [] { return 0.25; };
    logic.init_board();
    EXPECT_EQ(m.cases[5].origine, 12);
    EXPECT_EQ(m.cases[5].destination, 22);
    EXPECT_EQ(m.avance, 0);
    EXPECT_EQ(m.recule, 0);
    // The state restarts at step 1 while the MaxIndex box shows "0"; the two are set separately.
    EXPECT_EQ(m.max_index, 1);
    EXPECT_EQ(m.realtime_flag, 0);
    EXPECT_EQ(m.detect_flag, 1);
    EXPECT_EQ(m.delay_ms, 1234);  // the dialogs were loaded by the first set-up only
    EXPECT_EQ(m.gradient_flag, 0);
    EXPECT_EQ(m.run_stats.objectif, "40");
    EXPECT_EQ(m.t_start, 0.25);
    EXPECT_EQ(form.text(TextBox::MaxIndex), "0");
    EXPECT_EQ(form.text(TextBox::Forward), "0");
    EXPECT_EQ(form.text(TextBox::Back), "0");
    EXPECT_EQ(form.text(TextBox::Time), "00:00:00");
    EXPECT_EQ(form.text(TextBox::Target), "40");
}

TEST(FormLoad, StartsWithTheDefaultsOfTheWindow) {
    HeadlessForm form;
    form.logic().form_load();
    const Module1& m = form.logic().state();
    EXPECT_EQ(form.text(TextBox::Target), "55");
    EXPECT_EQ(form.checkValue(CheckBox::LiveDisplay), 1);
    EXPECT_EQ(form.listIndex(ListBox::StartRow), -1);
    EXPECT_EQ(form.listIndex(ListBox::StartColumn), -1);
    EXPECT_EQ(m.gradient_flag, 1);
    // Delay falls as the slider rises: position 5 would give (6 - 5) * 300 = 300.
    EXPECT_EQ(m.delay_ms, (6 - kInitialSliderPosition) * 300);
    EXPECT_EQ(m.run_stats.temps, 0);
    EXPECT_EQ(m.run_stats.av, 0);
    EXPECT_EQ(m.run_stats.rec, 0);
    EXPECT_EQ(m.run_stats.objectif, "");
    // No init_board call is made here, so the sorted row shows that form_load builds the board
    // itself.
    EXPECT_EQ(row_of(m, 1), (std::vector<int>{16, 11, 18, -1}));  // ordering ticked
}

TEST(SquareClick, SelectsColumnAndRow) {
    struct Case {
        int square, column, row;
    };
    // The column is the square modulo 8 and the row the square divided by 8: 10 gives column 2,
    // row 1. A new form for each case keeps an earlier selection from passing for this one.
    for (const Case& c : {Case{0, 0, 0}, Case{10, 2, 1}, Case{63, 7, 7}, Case{56, 0, 7}}) {
        HeadlessForm form;
        form.logic().form_load();
        form.logic().label1_click(static_cast<std::int16_t>(c.square));
        EXPECT_EQ(form.listIndex(ListBox::StartColumn), c.column);
        EXPECT_EQ(form.listIndex(ListBox::StartRow), c.row);
        EXPECT_EQ(form.square(c.square).caption, "");
    }
}
