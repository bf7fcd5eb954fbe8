// SPDX-License-Identifier: MIT
#pragma once
// The value conversions of the form run time: number from text, numbers and
// times as text. Pure functions, no state. None of
// them looks at the C or C++ locale: the window (whose toolkit sets the C
// library's locale from the environment) and the companion command read and
// write the same digits on a French or German desktop as in C.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace pdc {

// A time of day is a fraction of a day of this many seconds.
inline constexpr unsigned kSecondsPerDay = 86400;

constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The number that a text begins with (leading blanks and tabs skipped, an
// optional sign, digits with an optional fraction and exponent); 0 when the
// text does not begin with a number. The point is always '.'. Never throws;
// a number too large for a double gives an infinity, one too small a zero.
double number_from_text(std::string_view text);

// x rounded to the nearest integer, halves to the even neighbour, when that
// integer fits a 16-bit signed value; nothing otherwise (also for NaN/inf).
std::optional<std::int16_t> round_to_int16(double x);

// Rounded like round_to_int16 but saturated at the 16-bit limits.
std::int16_t round_to_int16_saturated(double x);

// Plain decimal digits, "-" ahead of a negative value.
template <std::integral T>
std::string to_text(T value) {
    char buf[24];
    const auto out = std::to_chars(std::begin(buf), std::end(buf), value);
    return std::string(buf, out.ptr);
}
// An integral double as decimal digits (a fraction is rounded half to even).
std::string to_text_double(double value);

// A date value shown as its time of day "hh:mm:ss", to the nearest second.
// The time of day of a negative value is that of its absolute fraction, as
// date values count it.
std::string time_text(double day_fraction);

// The local time of day as a fraction of a day. The time zone is read once:
// the search reads the clock at every time refresh, and a read that looked
// the zone up again each time (a file system call) would cost more than
// thousands of forward attempts.
double local_time_of_day();

}  // namespace pdc
