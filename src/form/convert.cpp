#include "form/convert.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace pdc {

namespace {
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

double number_from_text(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string literal;
    if (i < n && (text[i] == '+' || text[i] == '-')) literal += text[i++];
    std::size_t digits = 0;
    while (i < n && is_digit(text[i])) {
        literal += text[i++];
        ++digits;
    }
    if (i < n && text[i] == '.') {
        literal += text[i++];
        while (i < n && is_digit(text[i])) {
            literal += text[i++];
            ++digits;
        }
    }
    if (digits == 0) return 0.0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        if (j < n && is_digit(text[j])) {
            while (j < n && is_digit(text[j])) exponent += text[j++];
            literal += exponent;
        }
    }
    // strtod reads exactly the literal built above; huge values give +-inf.
    return std::strtod(literal.c_str(), nullptr);
}

namespace {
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
    if (r < std::numeric_limits<std::int16_t>::min() ||
        r > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::int16_t round_to_int16_saturated(double x) {
    if (std::isnan(x)) return 0;
    if (auto v = round_to_int16(x)) return *v;
    return x < 0 ? std::numeric_limits<std::int16_t>::min()
                 : std::numeric_limits<std::int16_t>::max();
}

std::string to_text(std::int64_t value) {
    return std::to_string(value);
}

std::string to_text_double(double value) {
    if (!std::isfinite(value)) return "0";
    const double r = round_half_even(value);
    if (std::fabs(r) < 9.2e18) return std::to_string(static_cast<std::int64_t>(r));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", r);
    return buf;
}

std::string time_text(double day_fraction) {
    if (!std::isfinite(day_fraction)) day_fraction = 0.0;
    double frac = std::fabs(day_fraction - std::trunc(day_fraction));
    auto seconds = static_cast<long>(std::llround(frac * 86400.0)) % 86400;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", seconds / 3600, (seconds / 60) % 60,
                  seconds % 60);
    return buf;
}

double local_time_of_day() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm parts{};
    localtime_r(&t, &parts);
    const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
    const double seconds = parts.tm_hour * 3600.0 + parts.tm_min * 60.0 + parts.tm_sec +
                           static_cast<double>(micros) / 1e6;
    return seconds / 86400.0;
}

}  // namespace pdc
