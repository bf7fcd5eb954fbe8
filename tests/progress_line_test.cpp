// SPDX-License-Identifier: MIT
// The progress line for people: figures grouped as the user's locale groups
// them (and nowhere else), a survey's runs in words or in short, and nothing
// left on a terminal that rewraps the line when it narrows or widens.

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/process/progress_line.h"
#include "terminal_screen.h"

using pdc::cli::DigitGrouping;
using pdc::cli::grouped;
using pdc::cli::progress_text;
using pdc::cli::ProgressFigures;

namespace {
const std::string kNarrowSpace = "\u202f";  // fr_FR's separator
}  // namespace

TEST(ProgressLine, FiguresAreGroupedAsTheLocaleSays) {
    struct Case {
        std::uint64_t n;
        DigitGrouping g;
        const char* text;
    };
    const Case cases[] = {
        {6589240000, {}, "6589240000"},
        {999, {",", "\3"}, "999"},
        {1000, {",", "\3"}, "1,000"},
        {UINT64_MAX, {",", "\3"}, "18,446,744,073,709,551,615"},
        {6589240000, {kNarrowSpace, "\3"}, "6\u202f589\u202f240\u202f000"},
        // The last size goes on, unless it ends the grouping.
        {1234567890, {",", "\3\2"}, "1,23,45,67,890"},
        {1234567890, {".", std::string("\3") + char(CHAR_MAX)}, "1234567.890"},
        {1234567890, {".", std::string("\3\0", 2)}, "1.234.567.890"},
        {1234567890, {".", ""}, "1234567890"},
    };
    for (const Case& c : cases) EXPECT_EQ(grouped(c.n, c.g), c.text) << c.n;
}

TEST(ProgressLine, TheGroupingIsReadWithoutChangingTheProcesssLocale) {
    EXPECT_EQ(pdc::cli::digit_grouping("C").separator, "");
    EXPECT_EQ(pdc::cli::digit_grouping("xx_XX.UTF-8").separator, "") << "not installed";
    const DigitGrouping german = pdc::cli::digit_grouping("de_DE.UTF-8");
    const DigitGrouping french = pdc::cli::digit_grouping("fr_FR.UTF-8");
    // The conversions of the program read the process's locale: still C.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::localeconv()->thousands_sep, "");
    if (german.separator.empty() || french.separator.empty())
        GTEST_SKIP() << "the de_DE.UTF-8 or fr_FR.UTF-8 locale is not installed";
    EXPECT_EQ(grouped(6589240000, german), "6.589.240.000");
    EXPECT_EQ(grouped(6589240000, french), "6\u202f589\u202f240\u202f000");
}

TEST(ProgressLine, GroupedFiguresKeepTheirWordsAndFitByCharacters) {
    const ProgressFigures f{12478448000, 61, 971467058, 12, 4};
    const DigitGrouping comma{",", "\3"};
    EXPECT_EQ(progress_text(f, 0, comma),
              "12,478,448,000 attempts, highest step 61, 971,467,058/s, 00:00:12, 4 threads");
    EXPECT_EQ(progress_text(f, 40, comma), "12,478,448,000 tries, max step 61");
    // 33 characters, 39 bytes: each separator takes one column.
    EXPECT_EQ(progress_text(f, 34, {kNarrowSpace, "\3"}),
              "12\u202f478\u202f448\u202f000 tries, max step 61");

    // A survey's runs done, in words while a figure with its word fits
    // after them, then in short, then cut.
    ProgressFigures survey = f;
    survey.runs_done = 1200;
    survey.runs = 4096;
    struct Case {
        std::size_t columns;
        const char* text;
    };
    const Case cases[] = {
        {80, "1,200 of 4,096 runs done; 12,478,448,000 tries, max step 61, 00:00:12"},
        {47, "1,200 of 4,096 runs done; 12,478,448,000 tries"},
        {46, "1,200/4,096 done; 12,478,448,000 tries"},
        {39, "1,200/4,096 done; 12,478,448,000 tries"},
        {38, "1,200/4,096 done; 12,478,448,000"},
        {10, "1,200/4,0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progress_text(survey, c.columns, comma), c.text) << c.columns << " columns";
}

TEST(ProgressLine, NothingIsLeftBehindWhenTheTerminalNarrowsOrWidens) {
    // The line is drawn on 80 columns, the terminal rewraps it as it narrows
    // to 20 and widens to 100, then narrows again before the run ends.
    std::ostringstream out;
    cli_test::TerminalScreen screen(80);
    pdc::cli::ProgressLine line(out, 4, 0.0, 80);
    std::size_t width = 80;
    line.follow([&] { return width; });
    auto drawn = [&](std::size_t columns, double now) {
        screen.resize(columns);
        width = columns;
        line.tick(static_cast<std::uint64_t>(now * 1e9), 60, now);
        screen.write(out.str());
        out.str("");
    };
    drawn(80, 1.0);
    ASSERT_EQ(screen.lines(),
              std::vector<std::string>{
                  "1000000000 attempts, highest step 60, 1000000000/s, 00:00:01, 4 threads"});
    drawn(20, 2.0);
    EXPECT_EQ(screen.lines(), std::vector<std::string>{"2000000000 tries"});
    EXPECT_EQ(screen.rows(), 1u);
    drawn(100, 3.0);
    EXPECT_EQ(screen.lines(),
              std::vector<std::string>{"3000000000 forward attempts, highest step 60, "
                                       "1000000000/s, 00:00:03 elapsed, 4 threads"});
    // Narrowed once more, and the run ends before the next drawing.
    screen.resize(30);
    line.clear();
    screen.write(out.str());
    EXPECT_EQ(screen.lines(), std::vector<std::string>{});
    screen.write("what comes next\r\n");
    EXPECT_EQ(screen.lines(), std::vector<std::string>{"what comes next"});
}
