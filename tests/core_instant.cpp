/*
 * Gives core::ParseInstant texts and checks both halves of its result: an accepted text yields a
 * Julian Day and an empty reason, a refused one yields no day and the exact reason.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/Instant.h"

namespace {

TEST(CoreInstant, AcceptedInstants)
{
    struct Case {
        const char* Text;
        long double JulianDay;
    };
    // Times are whole seconds divided once by 86400, so 06:30 adds 23400 / 86400 of a day. The
    // comparison is exact, hence a parser that summed hours and minutes as separate fractions
    // could fail by a rounding. The last two rows show that both ends of the range are included.
    const Case cases[] = {
        {"2448724.5", 2448724.5L},
        {"-1000.25", -1000.25L},
        {"+.5", 0.5L},
        {"1992-04-12", 2448724.5L},
        {"1992-04-12T06:30", 2448724.5L + (6 * 3600 + 30 * 60) / 86400.0L},
        {"1992-04-12T06:30:15", 2448724.5L + (6 * 3600 + 30 * 60 + 15) / 86400.0L},
        {"2024-02-29T23:59:59", 2460369.5L + 86399 / 86400.0L},
        {"1-01-01", 1721425.5L},
        {"00001-01-01", 1721425.5L},
        {"-8542480", -8542480.0L},
        {"13372520", 13372520.0L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const core::ParsedInstant instant = core::ParseInstant(c.Text);
        // Must stop the test on failure, since the next line dereferences the optional day.
        ASSERT_TRUE(instant) << instant.Reason;
        EXPECT_EQ(*instant.JulianDay, c.JulianDay);
        EXPECT_TRUE(instant.Reason.empty());
    }
}

TEST(CoreInstant, RefusedInstantsSayWhy)
{
    const std::string shape = "not a Julian Day or a calendar instant YYYY-MM-DD[Thh:mm[:ss]]";
    const std::string range = "outside the ephemeris range JD -8542480 to 13372520 (30000 years either side of 1900)";
    struct Case {
        // A std::string, because one case holds a NUL after a valid date that a C string would cut
        // off.
        std::string Text;
        std::string Reason;
    };
    // Five-digit years have a valid shape and fail on range; six digits fail on shape. The day
    // limit in the message follows the month and year, 28 for February 2025.
    const Case cases[] = {
        {"", shape},
        {"nan", shape},
        {"1e5", shape},
        {"2451545.0x", shape},
        {"1992-4-12", shape},
        {"1992-04-12T6:30", shape},
        {"1992-04-12T06:30:15Z", shape},
        {"1992-04-12 06:30", shape},
        {"123456-01-01", shape},
        {std::string("1992-04-12\0", 11), shape},
        {"0000-01-01", "calendar years begin at 1; give earlier instants as Julian Days"},
        {"2025-13-01", "month must be 01 to 12"},
        {"2025-00-10", "month must be 01 to 12"},
        {"2025-02-29", "day must be 01 to 28"},
        {"2025-04-31", "day must be 01 to 30"},
        {"2025-01-00", "day must be 01 to 31"},
        {"2025-01-01T24:00", "time of day must be 00:00:00 to 23:59:59"},
        {"2025-01-01T12:00:60", "time of day must be 00:00:00 to 23:59:59"},
        {"13372520.0001", range},
        {"-8542480.5", range},
        {"99999-12-31", range},
        {"32768-01-01", range},
        {"31950-01-01", range},
        {std::string(5000, '9'), range},
    };
    for (const Case& c : cases) {
        // Keeps the trace short for the case of 5000 digits.
        SCOPED_TRACE(c.Text.substr(0, 40));
        const core::ParsedInstant instant = core::ParseInstant(c.Text);
        EXPECT_FALSE(instant);
        EXPECT_FALSE(instant.JulianDay.has_value());
        EXPECT_EQ(instant.Reason, c.Reason);
    }
}

}  // namespace
