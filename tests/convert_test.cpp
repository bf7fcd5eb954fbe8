// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <string>

#include "form/colour.h"
#include "form/convert.h"

using namespace pdc;

namespace {

// Runs a test with the C library's locale and the C++ global locale set to
// the parameter, as the window's toolkit does from LANG at start-up, and puts
// both back afterwards.
class UnderLocale : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // setlocale with a null name only queries. The text it returns may be overwritten by the
        // next setlocale call, so it is copied into a string before the locale changes.
        saved_c_ = std::setlocale(LC_ALL, nullptr);
        saved_cpp_ = std::locale();
        // A null result means the C library has no such locale and has changed nothing. GoogleTest
        // still runs TearDown after a skip in SetUp, so both old locales must be saved before this
        // point.
        if (!std::setlocale(LC_ALL, GetParam()))
            GTEST_SKIP() << GetParam() << " is not installed (tools/setup.sh generates it)";
        std::locale::global(std::locale(GetParam()));
    }
    void TearDown() override {
        std::setlocale(LC_ALL, saved_c_.c_str());
        std::locale::global(saved_cpp_);
    }

private:
    std::string saved_c_;
    std::locale saved_cpp_;
};

// The C library's own reading in the C locale, whatever the global one is.
double c_strtod(const char* text) {
    // Built on the first call and kept for the whole process. strtod_l takes this locale as an
    // argument, so the setlocale call in SetUp can't change the expected values.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(text, nullptr, c_locale);
}

// Stricter than ==, which takes 0.0 and -0.0 as equal; here the sign bit counts too.
bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Locales, UnderLocale,
                         ::testing::Values("C", "C.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8"),
                         [](const auto& info) {
                             // GoogleTest wants only letters, digits and underscores in a
                             // parameter's name, so "fr_FR.UTF-8" becomes "fr_FR_UTF_8".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '.' || c == '-') c = '_';
                             return name;
                         });

TEST_P(UnderLocale, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"55", 55},    {"12.5", 12.5}, {"13.5", 13.5}, {"abc", 0},         {"", 0},
        {"-3", -3},    {"+7", 7},      {"  42", 42},   {"\t9", 9},         {"10abc", 10},
        {"1e3", 1000}, {"2E-1", 0.2},  {"5e", 5},      {"5e+", 5},         {".5", 0.5},
        {"-.5", -0.5}, {".", 0},       {"-", 0},       {"1.2.3", 1.2},     {"7 8", 7},
        {"0x10", 0},   {"64\n", 64},   {"1e9", 1e9},   {"-40000", -40000},
    };
    // Reading stops at the first character that can't continue the number, and text with no
    // leading number gives 0. An exponent without digits is left out, so "5e+" is 5, and "0x10"
    // stops at the x.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(number_from_text(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isinf(number_from_text("1e999")));
    // A comma is not a decimal point, even where the locale says it is.
    EXPECT_EQ(number_from_text("13,5"), 13.0);
    // Reading and rounding together: a reader that stopped at the point under a comma locale would
    // give 13 here, not 14.
    EXPECT_EQ(round_to_int16(number_from_text("13.5")), 14);
}

TEST_P(UnderLocale, ReadsBitForBitWhatTheCLibraryReadsInC) {
    // Literals as the reader accepts them, at the edges of the double range
    // and of its rounding.
    const char* literals[] = {
        "0",
        "-0",
        "0.1",
        "13.5",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "-1e309",
        "1e99999999999999999999",
        "2.2250738585072011e-308",
        "4.9406564584124654e-324",
        "2.4703282292062328e-324",
        "2.4703282292062327e-324",
        "-1e-400",
        "0.000000000000000000000000000000001e-300",
        "1e-99999999999999999999",
        "9007199254740993",
        "123456789012345678901234567890",
        "0.30000000000000004441",
        "000000000000000000000000000000000000000000000000000000012.5e-1",
        "1000000000000000000000000000000000000000000000000e-400",
    };
    // Some of these literals differ by one last digit around a rounding limit.
    // 2.4703282292062328e-324 lies just above half the smallest subnormal and rounds up to it,
    // while the same number ending in 7 rounds to zero. 9007199254740993 is 2^53 + 1, a tie that
    // goes to the even 9007199254740992.
    for (const char* literal : literals) {
        const double expected = c_strtod(literal);
        // The bit comparison matters for "-0" and "-1e-400", which must keep their minus sign as
        // negative zero.
        EXPECT_TRUE(same_bits(number_from_text(literal), expected))
            << literal << ": " << number_from_text(literal) << " against " << expected;
    }
}

// The range applies to the rounded value: 32767.4 becomes 32767 and fits, 32767.5 becomes 32768
// and is refused, and -32768.5 goes to the even -32768 and fits. Infinity and NaN give no value
// either.
TEST(RoundToInt16, RoundsHalvesToEvenAndRefusesWhatDoesNotFit) {
    EXPECT_EQ(round_to_int16(12.5), 12);
    EXPECT_EQ(round_to_int16(13.5), 14);
    EXPECT_EQ(round_to_int16(-0.5), 0);
    EXPECT_EQ(round_to_int16(-1.5), -2);
    EXPECT_EQ(round_to_int16(2.4999), 2);
    EXPECT_EQ(round_to_int16(2.5001), 3);
    EXPECT_EQ(round_to_int16(32767.0), 32767);
    EXPECT_EQ(round_to_int16(32767.4), 32767);
    EXPECT_EQ(round_to_int16(32767.5), std::nullopt);
    EXPECT_EQ(round_to_int16(-32768.5), -32768);
    EXPECT_EQ(round_to_int16(-32769.0), std::nullopt);
    EXPECT_EQ(round_to_int16(1e9), std::nullopt);
    EXPECT_EQ(round_to_int16(INFINITY), std::nullopt);
    EXPECT_EQ(round_to_int16(NAN), std::nullopt);
    // The saturated form returns the nearest end of the range where the plain one returns nothing.
    EXPECT_EQ(round_to_int16_saturated(1e9), 32767);
    EXPECT_EQ(round_to_int16_saturated(-40000), -32768);
    EXPECT_EQ(round_to_int16_saturated(13.5), 14);
}

// Run under each locale because French and German number formatting may group thousands, and
// 1234567 must come out without separators.
TEST_P(UnderLocale, WritesPlainDecimalDigits) {
    EXPECT_EQ(to_text(0), "0");
    EXPECT_EQ(to_text(-32768), "-32768");
    EXPECT_EQ(to_text(1234567), "1234567");
    EXPECT_EQ(to_text(-77), "-77");
    EXPECT_EQ(to_text_double(0.0), "0");
    EXPECT_EQ(to_text_double(30000123.0), "30000123");
    EXPECT_EQ(to_text_double(4294967296.0 * 4), "17179869184");
    // Fractions are rounded with halves to even, so -2.5 gives -2. -0.4 rounds to zero and must
    // not show as "-0".
    EXPECT_EQ(to_text_double(-2.5), "-2");
    EXPECT_EQ(to_text_double(-0.4), "0");
    EXPECT_EQ(to_text_double(1e20), "100000000000000000000");
}

// The argument counts days, so one second is 1/86400, and the time is rounded to the nearest
// second.
TEST_P(UnderLocale, ShowsTheTimeOfDay) {
    EXPECT_EQ(time_text(0.0), "00:00:00");
    EXPECT_EQ(time_text(1.0 / 86400), "00:00:01");
    EXPECT_EQ(time_text((3600.0 + 2 * 60 + 3) / 86400), "01:02:03");
    EXPECT_EQ(time_text(0.4 / 86400), "00:00:00");
    EXPECT_EQ(time_text(0.6 / 86400), "00:00:01");
    // 86399.7 seconds round up to 86400, a full day, which must wrap to midnight and not show as
    // 24:00:00.
    EXPECT_EQ(time_text(86399.7 / 86400), "00:00:00");
    EXPECT_EQ(time_text(1.5), "12:00:00");
    // Whole days are dropped, and a negative value counts by the size of its fraction: -0.25 is
    // 06:00, not 18:00.
    EXPECT_EQ(time_text(-0.25), "06:00:00");
}

TEST(Colour, ComposesRedGreenBlue) {
    EXPECT_EQ(rgb(255, 0, 0), kRed);
    EXPECT_EQ(rgb(255, 255, 255), kWhite);
    // Red is the lowest byte, green is multiplied by 256 and blue by 65536.
    EXPECT_EQ(rgb(0, 55, 0), 55u * 256);
    EXPECT_EQ(rgb(45, 0, 255), 45u + 255u * 65536);
}
