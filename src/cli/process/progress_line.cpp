// SPDX-License-Identifier: MIT
#include "cli/process/progress_line.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cmath>
#include <iterator>
#include <string_view>

#include "cli/messages/messages.h"
#include "tourfile/utf8.h"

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

// A separator the line can show: one character, well-formed, that moves the
// cursor by one column as the line's other characters do.
bool one_printable_character(std::string_view s) {
    if (s.empty()) return false;
    const Utf8Step step = utf8_step(s, 0);
    return step.valid && step.length == s.size() && !is_hidden_control(step.code);
}
}  // namespace

DigitGrouping digit_grouping(const char* locale_name) {
    // A locale object of its own: the process's locale, which every
    // conversion of the program relies on, stays as it is.
    const locale_t numeric = newlocale(LC_NUMERIC_MASK, locale_name, static_cast<locale_t>(0));
    if (numeric == static_cast<locale_t>(0)) return {};
    DigitGrouping g{nl_langinfo_l(THOUSEP, numeric), nl_langinfo_l(GROUPING, numeric)};
    freelocale(numeric);
    if (!one_printable_character(g.separator)) return {};
    return g;
}

std::string grouped(std::uint64_t n, const DigitGrouping& g) {
    const std::string digits = std::to_string(n);
    if (g.separator.empty()) return digits;
    // The groups from the right, each after its separator; what is left of
    // the digits leads, whole.
    std::string groups;
    std::size_t left = digits.size();
    int size = 0;
    for (std::size_t k = 0;; ++k) {
        // Past the sizes, or at a size of 0, the last size goes on.
        if (k < g.sizes.size() && g.sizes[k] != 0)
            size = static_cast<unsigned char>(g.sizes[k]);
        else
            k = g.sizes.size();
        if (size == 0 || size == CHAR_MAX || left <= static_cast<std::size_t>(size)) break;
        left -= static_cast<std::size_t>(size);
        groups.insert(0, g.separator + digits.substr(left, static_cast<std::size_t>(size)));
    }
    return digits.substr(0, left) + groups;
}

std::string progress_text(const ProgressFigures& f, std::size_t columns,
                          const DigitGrouping& grouping) {
    const std::size_t room = (columns == 0 ? kDefaultColumns : columns) - 1;
    const std::string avance = grouped(f.avance, grouping);
    const std::string step = grouped(static_cast<std::uint64_t>(f.indice_max), grouping);
    const std::string rate = grouped(f.rate, grouping);
    const std::string elapsed = elapsed_text(f.elapsed);
    const std::string threads = grouped(f.threads, grouping);
    // From the whole line down to the count alone: shorter words, then the
    // threads, the rate, the time and the step left out in turn.
    const std::string bodies[] = {
        format(trn("%1$s forward attempts, highest step %2$s, %3$s/s, %4$s elapsed, %5$s thread",
                   "%1$s forward attempts, highest step %2$s, %3$s/s, %4$s elapsed, %5$s threads",
                   f.threads),
               {avance, step, rate, elapsed, threads}),
        format(trn("%1$s attempts, highest step %2$s, %3$s/s, %4$s, %5$s thread",
                   "%1$s attempts, highest step %2$s, %3$s/s, %4$s, %5$s threads", f.threads),
               {avance, step, rate, elapsed, threads}),
        format(tr("%1$s tries, max step %2$s, %3$s/s, %4$s"), {avance, step, rate, elapsed}),
        format(tr("%1$s tries, max step %2$s, %3$s"), {avance, step, elapsed}),
        format(tr("%1$s tries, max step %2$s"), {avance, step}),
        format(tr("%1$s tries"), {avance}),
        avance,
    };
    // A survey's runs done, in words while a figure with its word fits after
    // them, else in short.
    std::string leads[2];
    if (f.runs != 0) {
        const std::string done = grouped(f.runs_done, grouping);
        const std::string runs = grouped(f.runs, grouping);
        leads[0] = format(trn("%1$s of %2$s run done; ", "%1$s of %2$s runs done; ", f.runs),
                          {done, runs});
        leads[1] = format(tr("%1$s/%2$s done; "), {done, runs});
    }
    const std::size_t worded = std::size(bodies) - 1;
    for (const std::string& lead : leads)
        for (std::size_t k = 0; k < worded; ++k)
            if (characters(lead) + characters(bodies[k]) <= room) return lead + bodies[k];
    return first_characters(leads[1] + bodies[worded], room);
}

bool Throttle::due(double now) {
    if (now - last_ < interval_) return false;
    last_ = now;
    return true;
}

namespace {
// Erases from the cursor to the end of the screen: what is left of a longer
// text drawn before, the rows the line took before the terminal narrowed, and
// the "^C" the terminal echoes on a Ctrl-C.
constexpr const char* kEraseToEnd = "\033[J";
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

void ProgressLine::tick(std::uint64_t avance, int indice_max, double now) {
    if (!throttle_.due(now)) return;
    const double seconds = now - start_;
    const std::uint64_t made = avance > avance_before_ ? avance - avance_before_ : 0;
    ProgressFigures f;
    f.avance = avance;
    f.indice_max = indice_max;
    // At least a quarter of a second has gone (the throttle): the rate is
    // below 2^55.
    f.rate = seconds > 0
                 ? static_cast<std::uint64_t>(std::round(static_cast<double>(made) / seconds))
                 : 0;
    f.elapsed = seconds_before_ + seconds;
    f.threads = threads_;
    f.runs_done = runs_done_;
    f.runs = runs_;
    if (width_) columns_ = width_();
    // Back to the line's first character, where the cursor waits until the
    // next drawing.
    out_ << '\r' << progress_text(f, columns_, grouping_) << kEraseToEnd << '\r';
    out_.flush();
    drawn_ = true;
}

void ProgressLine::next_run(std::size_t done, std::size_t runs, double start) {
    runs_done_ = done;
    runs_ = runs;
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
