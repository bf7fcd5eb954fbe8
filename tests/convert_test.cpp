#include <gtest/gtest.h>

#include <cmath>

#include "form/convert.h"

using namespace pdc;

TEST(NumberFromText, ReadsTheLeadingNumber) {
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
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(number_from_text(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isinf(number_from_text("1e999")));
}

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
    EXPECT_EQ(round_to_int16_saturated(1e9), 32767);
    EXPECT_EQ(round_to_int16_saturated(-40000), -32768);
    EXPECT_EQ(round_to_int16_saturated(13.5), 14);
}

TEST(ToText, WritesPlainDecimalDigits) {
    EXPECT_EQ(to_text(0), "0");
    EXPECT_EQ(to_text(-77), "-77");
    EXPECT_EQ(to_text_double(0.0), "0");
    EXPECT_EQ(to_text_double(30000123.0), "30000123");
    EXPECT_EQ(to_text_double(4294967296.0 * 4), "17179869184");
}

TEST(TimeText, ShowsTheTimeOfDay) {
    EXPECT_EQ(time_text(0.0), "00:00:00");
    EXPECT_EQ(time_text(1.0 / 86400), "00:00:01");
    EXPECT_EQ(time_text((3600.0 + 2 * 60 + 3) / 86400), "01:02:03");
    EXPECT_EQ(time_text(0.4 / 86400), "00:00:00");
    EXPECT_EQ(time_text(0.6 / 86400), "00:00:01");
    EXPECT_EQ(time_text(86399.7 / 86400), "00:00:00");
    EXPECT_EQ(time_text(1.5), "12:00:00");
    EXPECT_EQ(time_text(-0.25), "06:00:00");
}

TEST(Colour, ComposesRedGreenBlue) {
    EXPECT_EQ(rgb(255, 0, 0), kRed);
    EXPECT_EQ(rgb(255, 255, 255), kWhite);
    EXPECT_EQ(rgb(0, 55, 0), 55u * 256);
    EXPECT_EQ(rgb(45, 0, 255), 45u + 255u * 65536);
}
