// SPDX-License-Identifier: MIT
#include "cli/progress_line.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "cli/messages.h"

namespace pdc::cli {

// The fraction is dropped, and a negative or NaN time gives 00:00:00. For example 3725.9 becomes
// 3725: 1 hour, 62 % 60 = 2 minutes, 5 seconds, so "01:02:05".
std::string elapsed_text(double seconds) {
    const auto whole = seconds > 0 ? static_cast<std::uint64_t>(seconds) : std::uint64_t{0};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(whole / 3600),
                  static_cast<unsigned long long>(whole / 60 % 60),
                  static_cast<unsigned long long>(whole % 60));
    return buf;
}

std::string progress_text(std::uint64_t avance, double seconds, unsigned threads) {
    const double rate = seconds > 0 ? std::round(static_cast<double>(avance) / seconds) : 0;
    return format(trn("%1$s forward attempts, %2$s/s, %3$s elapsed, %4$s thread",
                      "%1$s forward attempts, %2$s/s, %3$s elapsed, %4$s threads", threads),
                  {std::to_string(avance), std::to_string(static_cast<std::uint64_t>(rate)),
                   elapsed_text(seconds), std::to_string(threads)});
}

// The next interval counts from the event let through, not from a fixed grid, so late ticks cause
// no burst: with an interval of 0.25 and a start at 0, an event at 0.375 passes and the next
// passes from 0.625 on.
bool Throttle::due(double now) {
    if (now - last_ < interval_) return false;
    last_ = now;
    return true;
}

namespace {
// Erases from the cursor to the end of the line: what is left of a longer
// text drawn before, and the "^C" the terminal echoes on a Ctrl-C.
constexpr const char* kEraseToEnd = "\033[K";
}  // namespace

ProgressLine::ProgressLine(std::ostream& out, unsigned threads, double start)
    : out_(out), threads_(threads), start_(start), throttle_(kRedrawEvery, start) {}

void ProgressLine::tick(std::uint64_t avance, double now) {
    if (!throttle_.due(now)) return;
    // The new text overwrites the old before the tail is erased, so the line is never blank
    // between drawings.
    out_ << '\r' << lead_ << progress_text(avance, now - start_, threads_) << kEraseToEnd;
    out_.flush();
    drawn_ = true;
}

void ProgressLine::next_run(std::string lead, double start) {
    // The throttle keeps the time of its last drawing, so a series of very short runs is still
    // drawn at most once per kRedrawEvery.
    lead_ = std::move(lead);
    start_ = start;
}

void ProgressLine::clear() {
    if (!drawn_) return;
    out_ << '\r' << kEraseToEnd;
    out_.flush();
    drawn_ = false;
}

}  // namespace pdc::cli
