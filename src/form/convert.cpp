// SPDX-License-Identifier: MIT
#include "form/convert.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iterator>
#include <limits>

namespace pdc {

// Scans the literal by hand first, so that from_chars gets exactly the range already checked and
// trailing text such as the "km" of "12km" is ignored.
double number_from_text(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // The sign is taken off here because from_chars accepts a leading '-' but not a '+'.
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t first = i;  // the literal without its sign
    std::size_t digits = 0;
    // Decimal exponent of the first significant digit, counted from the point.
    long lead = 0;
    bool significant = false;
    while (i < n && is_digit(text[i])) {
        significant = significant || text[i] != '0';
        // Leading zeros do not count: "123.4" ends with lead 3, "0.0012" with lead -2, since it is
        // 0.12e-2.
        if (significant) ++lead;
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && is_digit(text[i])) {
            if (!significant && text[i] == '0') --lead;
            significant = significant || text[i] != '0';
            ++i;
            ++digits;
        }
    }
    // Reached by an empty text, a lone sign or a lone point; "5." and ".5" have a digit and go on.
    if (digits == 0) return 0.0;
    long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        // A separate index, so that an 'e' without digits after it stays outside the literal:
        // "2e+" reads as 2.
        std::size_t j = i + 1;
        bool minus = false;
        if (j < n && (text[j] == '+' || text[j] == '-')) minus = text[j++] == '-';
        if (j < n && is_digit(text[j])) {
            // Surplus digits are still consumed but no longer added, which keeps exponent at
            // 999999 at most, clear of overflow.
            for (; j < n && is_digit(text[j]); ++j)
                if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
            if (minus) exponent = -exponent;
            i = j;
        }
    }
    // from_chars reads the decimal point as '.' whatever the locale says.
    double value = 0.0;
    const char* begin = text.data() + first;
    const auto [end, error] =
        std::from_chars(begin, text.data() + i, value, std::chars_format::general);
    // from_chars reports both extremes with this one error and leaves value untouched, so the
    // magnitude decides: "1e400" gives 1 + 400 > 0, "1e-400" gives 1 - 400 < 0.
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: an infinity or a zero, as the
        // C library's reading gives.
        value = lead + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc() || end != text.data() + i) {
        return 0.0;  // cannot happen: the literal was checked above
    }
    return negative ? -value : value;
}

namespace {
// floor keeps diff in 0 to 1 for negatives too: 2.5 gives 2, 3.5 gives 4, -2.5 (lower -3, odd)
// gives -2.
double round_half_even(double x) {
    const double lower = std::floor(x);
    const double diff = x - lower;
    if (diff > 0.5) return lower + 1.0;
    if (diff < 0.5) return lower;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}
}  // namespace

std::optional<std::int16_t> round_to_int16(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    const double r = round_half_even(x);
    // The limits apply after rounding: -32768.5 becomes -32768 and fits, 32767.5 becomes 32768 and
    // does not.
    if (r < std::numeric_limits<std::int16_t>::min() ||
        r > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::int16_t round_to_int16_saturated(double x) {
    // Must come first: NaN fails x < 0 and would otherwise end as the maximum.
    if (std::isnan(x)) return 0;
    if (auto v = round_to_int16(x)) return *v;
    return x < 0 ? std::numeric_limits<std::int16_t>::min()
                 : std::numeric_limits<std::int16_t>::max();
}

std::string to_text_double(double value) {
    if (!std::isfinite(value)) return "0";
    const double r = round_half_even(value);
    if (r == 0.0) return "0";  // also for -0
    // Every digit of the integral value, without a point or exponent.
    char buf[400];
    // The largest double has 309 integral digits, so buf holds any value with its sign.
    const auto out = std::to_chars(std::begin(buf), std::end(buf), r, std::chars_format::fixed, 0);
    return std::string(buf, out.ptr);
}

std::string time_text(double day_fraction) {
    if (!std::isfinite(day_fraction)) day_fraction = 0.0;
    double frac = std::fabs(day_fraction - std::trunc(day_fraction));
    // The modulo wraps a fraction that rounds up to a full day: 0.999999 gives 86400 seconds,
    // hence "00:00:00".
    const auto seconds = static_cast<int>(std::llround(frac * kSecondsPerDay) % kSecondsPerDay);
    std::string out = "00:00:00";
    const int parts[3] = {seconds / 3600, (seconds / 60) % 60, seconds % 60};
    // Writes the digit pairs at 0, 3 and 6, leaving the colons in place.
    for (std::size_t k = 0; k < 3; ++k) {
        out[3 * k] = static_cast<char>('0' + parts[k] / 10);
        out[3 * k + 1] = static_cast<char>('0' + parts[k] % 10);
    }
    return out;
}

double local_time_of_day() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm parts{};
    localtime_r(&t, &parts);
    // Taken from the same clock reading as t, so the fraction belongs to that second.
    const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
    const double seconds = parts.tm_hour * 3600.0 + parts.tm_min * 60.0 + parts.tm_sec +
                           static_cast<double>(micros) / 1e6;
    return seconds / kSecondsPerDay;
}

}  // namespace pdc
