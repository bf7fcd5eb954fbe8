// SPDX-License-Identifier: MIT
#include "cli/process/progress_line.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "cli/messages/messages.h"

namespace pdc::cli {

namespace {
// The characters of a UTF-8 text (its bytes that do not continue one); the
// line's texts are all one column a character.
std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The first n characters of a UTF-8 text.
std::string first_characters(std::string_view s, std::size_t n) {
    std::size_t end = 0;
    for (std::size_t seen = 0; end < s.size(); ++end) {
        if ((static_cast<unsigned char>(s[end]) & 0xC0) != 0x80 && seen++ == n) break;
    }
    return std::string(s.substr(0, end));
}
}  // namespace

std::string progress_text(const ProgressFigures& f, std::size_t columns, std::string_view lead) {
    const std::size_t room = (columns == 0 ? kDefaultColumns : columns) - 1;
    const std::string avance = std::to_string(f.avance);
    const std::string rate = std::to_string(f.rate);
    const std::string elapsed = elapsed_text(f.elapsed);
    const std::string threads = std::to_string(f.threads);
    // From the whole line down to the count alone.
    const std::string forms[] = {
        format(trn("%1$s forward attempts, %2$s/s, %3$s elapsed, %4$s thread",
                   "%1$s forward attempts, %2$s/s, %3$s elapsed, %4$s threads", f.threads),
               {avance, rate, elapsed, threads}),
        format(tr("%1$s forward attempts, %2$s/s, %3$s elapsed"), {avance, rate, elapsed}),
        format(tr("%1$s attempts, %2$s/s, %3$s"), {avance, rate, elapsed}),
        format(tr("%1$s, %2$s/s, %3$s"), {avance, rate, elapsed}),
        avance,
    };
    for (const std::string& form : forms)
        if (characters(lead) + characters(form) <= room) return std::string(lead) + form;
    return first_characters(std::string(lead) + forms[std::size(forms) - 1], room);
}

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

ProgressLine::ProgressLine(std::ostream& out, unsigned threads, double start, std::size_t columns,
                           std::uint64_t avance_before, double seconds_before)
    : out_(out),
      threads_(threads),
      start_(start),
      columns_(columns),
      avance_before_(avance_before),
      seconds_before_(seconds_before),
      throttle_(kRedrawEvery, start) {}

void ProgressLine::tick(std::uint64_t avance, double now) {
    if (!throttle_.due(now)) return;
    const double seconds = now - start_;
    const std::uint64_t made = avance > avance_before_ ? avance - avance_before_ : 0;
    ProgressFigures f;
    f.avance = avance;
    // At least a quarter of a second has gone (the throttle): the rate is
    // below 2^55.
    f.rate = seconds > 0
                 ? static_cast<std::uint64_t>(std::round(static_cast<double>(made) / seconds))
                 : 0;
    f.elapsed = seconds_before_ + seconds;
    f.threads = threads_;
    if (width_) columns_ = width_->columns();
    out_ << '\r' << progress_text(f, columns_, lead_) << kEraseToEnd;
    out_.flush();
    drawn_ = true;
}

void ProgressLine::next_run(std::string lead, double start) {
    lead_ = std::move(lead);
    start_ = start;
    avance_before_ = 0;
    seconds_before_ = 0;
}

void ProgressLine::clear() {
    if (!drawn_) return;
    out_ << '\r' << kEraseToEnd;
    out_.flush();
    drawn_ = false;
}

}  // namespace pdc::cli
