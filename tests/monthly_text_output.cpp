#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "monthly/TextOutput.h"

using monthly::FormatInteger;
using monthly::FormatReal;

namespace {

TEST(TextOutput, RealsRoundHalfAwayFromZeroAndKeepTheSign)
{
    const struct {
        long double value;
        int width, decimals;
        const char* expected;
    } cases[] = {
        {-0.00003L, 10, 4, "   -0.0000"},  // the sign comes from the value before rounding
        {0.00003L, 10, 4, "    0.0000"},
        {-0.0L, 6, 4, "0.0000"},  // negative zero is not negative
        {0.03125L, 0, 4, "0.0313"},  // an exact binary tie goes away from zero (printf would give 0.0312)
        {-0.03125L, 0, 4, "-0.0313"},
        {0.5L, 0, 0, "1"},
        {2.5L, 0, 0, "3"},
        {-2.5L, 0, 0, "-3"},
        {0.0625L, 0, 3, "0.063"},
        {359.99996L, 10, 4, "  360.0000"},  // carry through every digit
        {0.99999999L, 6, 4, "1.0000"},
        {0.036600996L, 14, 12, "0.036600996000"},
        {5.123456789012L, 14, 11, " 5.12345678901"},
        {123.5L, 14, 11, "123.50000000000"},  // longer than the width: never cut
        {28.50124L, 6, 4, "28.5012"},
        {-179.12345L, 10, 4, " -179.1235"},
        {0.0L, 10, 4, "    0.0000"},
        {1e20L, 0, 2, "100000000000000000000.00"},
        {1.0L / 3.0L, 0, 30, "0.333333333333333333342368351437"},  // the exact binary value, digit by digit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatReal(c.value, c.width, c.decimals), c.expected);
    }
}

TEST(TextOutput, RealsAgreeWithTheLibraryAwayFromTies)
{
    // glibc prints the exact binary value correctly rounded; it differs from
    // the report rule only on exact ties, which random values do not hit.
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> scale(-8, 8), decimals(0, 12);
    for (int i = 0; i < 20000; ++i) {
        const long double value = std::ldexp(static_cast<long double>(mantissa(random)) + mantissa(random) * 1e-17L,
                                             scale(random) * 3);
        const int d = decimals(random);
        char expected[128];
        std::snprintf(expected, sizeof expected, "%*.*Lf", 10, d, value);
        std::string text = expected;
        if (value < 0.0L && text.find_first_of("123456789") == std::string::npos) continue;  // printf keeps "-0" too, fine either way
        ASSERT_EQ(FormatReal(value, 10, d), text) << "value " << static_cast<double>(value) << " decimals " << d;
    }
}

TEST(TextOutput, NonFiniteValuesAreWrittenAsWords)
{
    EXPECT_EQ(FormatReal(std::numeric_limits<long double>::infinity(), 6, 2), "   Inf");
    EXPECT_EQ(FormatReal(-std::numeric_limits<long double>::infinity(), 0, 2), "-Inf");
    EXPECT_EQ(FormatReal(std::numeric_limits<long double>::quiet_NaN(), 4, 2), " NaN");
}

TEST(TextOutput, IntegersPadButNeverCut)
{
    const struct {
        long long value;
        int width;
        const char* expected;
    } cases[] = {
        {1995, 0, "1995"}, {-44, 0, "-44"}, {0, 0, "0"}, {1, 4, "   1"}, {31, 4, "  31"}, {12345, 4, "12345"}, {-7, 4, "  -7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatInteger(c.value, c.width), c.expected);
    }
}

}  // namespace
