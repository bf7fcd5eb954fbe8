// SPDX-License-Identifier: MIT
#pragma once
// The live line a long run draws on a terminal: forward attempts, attempts
// per second, elapsed time and threads, redrawn in place after a carriage
// return (and the terminal's erase-to-end-of-line), a few times a second at
// most, and erased when the run ends. It is
// fed the run's time ticks with a clock reading, so that what it writes and
// when can be tried without a terminal and without waiting.

#include <cstdint>
#include <ostream>
#include <string>

namespace pdc::cli {

// Whole seconds as "hh:mm:ss"; the hours widen past 99.
std::string elapsed_text(double seconds);

// The line's text (in the user's language), without carriage return.
std::string progress_text(std::uint64_t avance, double seconds, unsigned threads);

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

    // start: the clock reading when the run begins.
    ProgressLine(std::ostream& out, unsigned threads, double start);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // A time tick of the run after avance forward attempts, at clock time now.
    void tick(std::uint64_t avance, double now);
    // For the runs of a survey: the next run begins at clock time start, and
    // its figures are drawn after lead ("3 of 256 runs done; ").
    void next_run(std::string lead, double start);
    // Erases the line, if one was drawn, and leaves the cursor at its start.
    void clear();

private:
    std::ostream& out_;
    unsigned threads_;
    double start_;
    std::string lead_;
    Throttle throttle_;
    bool drawn_ = false;  // a line is on the terminal now
};

}  // namespace pdc::cli
