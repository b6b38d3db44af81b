/*
 * Two macros compare long double values within an absolute tolerance: each hands the formatter
 * below to Google Test, which calls it with the source text of the three arguments and then their
 * values, and prints the returned message on failure.
 */
#pragma once
// EXPECT_NEAR converts to double; this keeps the extended values and prints
// both to 21 digits with how many times over the tolerance they differ.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

inline std::string LongDoubleText(long double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", x);
    return text;
}

inline ::testing::AssertionResult LongDoubleNear(const char* actualExpr, const char* expectedExpr,
                                                 const char* /*toleranceExpr*/, long double actual,
                                                 long double expected, long double tolerance)
{
    const long double difference = std::fabs(actual - expected);
    // The bound is inclusive, so a tolerance of 0 asks for equality. A NaN on either side makes
    // this comparison false and so fails the check.
    if (difference <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actualExpr << " = " << LongDoubleText(actual) << "\n"
           << expectedExpr << " = " << LongDoubleText(expected) << "\n"
           << "difference " << LongDoubleText(difference) << " is "
           << LongDoubleText(tolerance > 0.0L ? difference / tolerance : difference) << " times the tolerance "
           << LongDoubleText(tolerance);
}

#define EXPECT_LD_NEAR(actual, expected, tolerance) \
    EXPECT_PRED_FORMAT3(LongDoubleNear, actual, expected, tolerance)
#define ASSERT_LD_NEAR(actual, expected, tolerance) \
    ASSERT_PRED_FORMAT3(LongDoubleNear, actual, expected, tolerance)
