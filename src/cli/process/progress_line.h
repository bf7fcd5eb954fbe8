// SPDX-License-Identifier: MIT
#pragma once
// The live line a long run draws on a terminal: forward attempts, attempts
// per second, elapsed time and threads, redrawn in place after a carriage
// return (and the terminal's erase-to-end-of-line), a few times a second at
// most, and erased when the run ends. It never reaches the terminal's last
// column, so that it never wraps: on a narrow terminal it takes a shorter
// form, and is cut at worst. It is fed the run's time ticks with a clock
// reading, so that what it writes and when can be tried without a terminal
// and without waiting.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/messages/messages.h"
#include "cli/process/terminal.h"

namespace pdc::cli {

// What the line tells.
struct ProgressFigures {
    std::uint64_t avance = 0;  // forward attempts, over every piece of a resumed run
    std::uint64_t rate = 0;    // attempts per second in this process
    double elapsed = 0;        // seconds, over every piece of a resumed run
    unsigned threads = 1;
};

// The width taken when the terminal does not say.
inline constexpr std::size_t kDefaultColumns = 80;

// The line's text (in the user's language), without carriage return: lead
// and the longest of its forms whose characters fit in columns - 1 (0:
// unknown, taken as kDefaultColumns), cut to them when even the shortest
// does not.
std::string progress_text(const ProgressFigures& f, std::size_t columns,
                          std::string_view lead = {});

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

    // A time tick of the run after avance forward attempts, at clock time now.
    void tick(std::uint64_t avance, double now);
    // For the runs of a survey: the next run begins at clock time start, and
    // its figures are drawn after lead ("3 of 256 runs done; ").
    void next_run(std::string lead, double start);
    // The terminal was resized: the next line fits the new width.
    void set_columns(std::size_t columns) { columns_ = columns; }
    // The line fits this terminal's width as it changes, from its next drawing.
    void follow(TerminalWidth* width) { width_ = width; }
    // Erases the line, if one was drawn, and leaves the cursor at its start.
    void clear();

private:
    std::ostream& out_;
    unsigned threads_;
    double start_;
    std::string lead_;
    std::size_t columns_;
    TerminalWidth* width_ = nullptr;
    std::uint64_t avance_before_;
    double seconds_before_;
    Throttle throttle_;
    bool drawn_ = false;  // a line is on the terminal now
};

}  // namespace pdc::cli
