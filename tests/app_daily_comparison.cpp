// The row layout of the comparison table.

#include <gtest/gtest.h>

#include <string>

#include "Angles.h"
#include "DailyComparison.h"
#include "MainFlow.h"

namespace {

TEST(DailyComparisonRow, ColumnsAndSigns)
{
    app::StartModules();
    const struct {
        const char* name;
        int day;
        long double a, b, s;  // degrees
        // The literals are split at the column boundaries and joined by the compiler, so each
        // piece can be checked against the column list below.
        const char* expected;
    } cases[] = {
        // columns: 1-4 day, 5-15 blanks, 16-25, 26-33 blanks, 34-43, 44-51 blanks, 52-61
        {"first row", 1, 0.1234L, -2.5L, 2.51L,
         "   1" "           " "    0.1234" "        " "   -2.5000" "        " "    2.5100"},
        {"last row", 31, -3.0L, 0.00004L, 3.0L,
         "  31" "           " "   -3.0000" "        " "    0.0000" "        " "    3.0000"},
        {"a small negative error keeps its sign", 2, -0.00003L, -0.00003L, 0.00004L,
         "   2" "           " "   -0.0000" "        " "   -0.0000" "        " "    0.0000"},
        {"a wide number takes more room", 3, 12345678.0L, 1.0L, 1.0L,
         "   3" "           " "12345678.0000" "        " "    1.0000" "        " "    1.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // DayRowText takes radians and prints degrees, so the values must survive the conversion
        // both ways to four decimals.
        const std::string row =
            app::DayRowText(c.day, astro::DegToRad(c.a), astro::DegToRad(c.b), astro::DegToRad(c.s));
        EXPECT_EQ(row, c.expected);
    }
    // 4 + 11 + 10 + 8 + 10 + 8 + 10 = 61 characters, with no line end included. The wide number
    // above takes 13 characters instead of 10, which makes that row 64 long.
    EXPECT_EQ(app::DayRowText(1, 0.0L, 0.0L, 0.0L).size(), 61u);
}

}  // namespace
