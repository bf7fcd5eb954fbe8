// SPDX-License-Identifier: MIT
#pragma once
// The live line a long run draws on a terminal: forward attempts, the
// highest step reached, attempts per second, elapsed time and threads, its
// figures grouped by thousands as the user's locale groups them, redrawn in
// place a few times a second at most, and erased when the run ends. It never
// reaches the terminal's last column, so that it never wraps: on a narrow
// terminal it takes a shorter form, and is cut at worst.
//
// Between two drawings the cursor waits at the line's first character. A
// terminal that rewraps its lines when it is resized keeps the cursor on
// that character, so that however many rows the old line takes at the new
// width, a carriage return and an erase to the end of the screen take them
// all away; a terminal that cuts its lines keeps the cursor on the line's
// row, and the same erase takes the line alone.
//
// It is fed the run's time ticks with a clock reading, so that what it
// writes and when can be tried without a terminal and without waiting.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

namespace pdc::cli {

// How the figures of a number are grouped: the separator, in UTF-8, and the
// sizes of the groups from the right, as LC_NUMERIC gives them (each byte a
// size; past the last one or at a 0, the size before goes on; CHAR_MAX ends
// the grouping). No separator: no grouping, as in the C locale.
struct DigitGrouping {
    std::string separator;
    std::string sizes;
};

// The grouping of the named locale's LC_NUMERIC ("": the one the
// environment gives), read without changing the locale of the process or of
// its threads; none when the locale is not installed or its separator is not
// one printable UTF-8 character.
DigitGrouping digit_grouping(const char* locale_name);

// n in decimal, grouped.
std::string grouped(std::uint64_t n, const DigitGrouping& g);

// What the line tells.
struct ProgressFigures {
    std::uint64_t avance = 0;  // forward attempts, over every piece of a resumed run
    int indice_max = 0;        // the highest step reached
    std::uint64_t rate = 0;    // attempts per second in this process
    double elapsed = 0;        // seconds, over every piece of a resumed run
    unsigned threads = 1;
    // For the runs of a survey: the runs done, of how many (0: a single run).
    std::size_t runs_done = 0;
    std::size_t runs = 0;
};

// The width taken when the terminal does not say.
inline constexpr std::size_t kDefaultColumns = 80;

// The line's text (in the user's language), without carriage return: the
// longest of its forms whose characters fit in columns - 1 (0: unknown,
// taken as kDefaultColumns), cut to them when even the shortest does not.
std::string progress_text(const ProgressFigures& f, std::size_t columns,
                          const DigitGrouping& grouping = {});

// Lets through one event per interval at most, the first one a whole
// interval after the start, so that a short run draws nothing.
class Throttle {
public:
    Throttle(double interval, double start) : interval_(interval), last_(start) {}
    // Whether an event at this time goes through.
    bool due(double now);

private:
    double interval_;
    double last_;
};

class ProgressLine {
public:
    static constexpr double kRedrawEvery = 0.25;  // seconds

    // start: the clock reading when the run (or this piece of it) begins;
    // columns: the terminal's width (0: unknown); avance_before and
    // seconds_before: what the pieces before this one made and took.
    ProgressLine(std::ostream& out, unsigned threads, double start, std::size_t columns = 0,
                 std::uint64_t avance_before = 0, double seconds_before = 0);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // A time tick of the run after avance forward attempts, with indice_max
    // the highest step reached, at clock time now.
    void tick(std::uint64_t avance, int indice_max, double now);
    // For the runs of a survey: the next run begins at clock time start,
    // after done of the runs.
    void next_run(std::size_t done, std::size_t runs, double start);
    // The line fits the width this gives (a terminal's, as it is resized),
    // asked at each drawing.
    void follow(std::function<std::size_t()> columns) { width_ = std::move(columns); }
    // The figures are grouped so from the next drawing.
    void group_digits(DigitGrouping grouping) { grouping_ = std::move(grouping); }
    // Erases the line, if one was drawn, and leaves the cursor at its start.
    void clear();

private:
    std::ostream& out_;
    unsigned threads_;
    double start_;
    std::size_t runs_done_ = 0;
    std::size_t runs_ = 0;
    std::size_t columns_;
    std::function<std::size_t()> width_;
    DigitGrouping grouping_;
    std::uint64_t avance_before_;
    double seconds_before_;
    Throttle throttle_;
    bool drawn_ = false;  // a line is on the terminal now
};

}  // namespace pdc::cli
