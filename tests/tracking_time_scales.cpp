// TT - UTC: the leap-second table from 1960, the Delta T model before it,
// and the seam between the two.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/Calendar.h"
#include "tracking/TimeScales.h"

namespace {

using tracking::DecimalYear;
using tracking::DeltaTModelSeconds;
using tracking::TtMinusUtcSeconds;
using tracking::UtcToTtJulianDay;

using core::JulianDayAt0h;

TEST(TimeScales, TheCasesDatesAreTheirJulianDays)
{
    EXPECT_EQ(JulianDayAt0h(2000, 1, 1), 2451544.5);
    EXPECT_EQ(JulianDayAt0h(2025, 3, 1), 2460735.5);
    EXPECT_EQ(JulianDayAt0h(1960, 1, 1), 2436934.5);
    EXPECT_EQ(JulianDayAt0h(1972, 7, 1), 2441499.5);
}

// TAI - UTC from the leap-second announcements (IERS Bulletin C) and, before
// 1972, the rate formulas of the USNO table, plus TT - TAI = 32.184 s. The
// table's values are exact; the tolerance covers double rounding only.
TEST(TimeScales, LeapSecondTableGivesTtMinusUtc)
{
    struct Case {
        const char* What;
        double Jd;
        double Seconds;
    };
    const Case cases[] = {
        {"1960-01-01 0h, first rate segment", JulianDayAt0h(1960, 1, 1), 32.184 + 1.4178180 + (36934 - 37300) * 0.001296},
        {"1965-01-01 0h", JulianDayAt0h(1965, 1, 1), 32.184 + 3.5401300},
        {"1968-02-01 0h", JulianDayAt0h(1968, 2, 1), 32.184 + 4.2131700 + (39887 - 39126) * 0.002592},
        {"1972-01-01 0h, integral seconds begin", JulianDayAt0h(1972, 1, 1), 32.184 + 10.0},
        {"1972-06-30 12h, before the first leap second", JulianDayAt0h(1972, 6, 30) + 0.5, 32.184 + 10.0},
        {"1972-07-01 0h, after it", JulianDayAt0h(1972, 7, 1), 32.184 + 11.0},
        {"1999-01-01 0h", JulianDayAt0h(1999, 1, 1), 32.184 + 32.0},
        {"2016-12-31 23h59", JulianDayAt0h(2016, 12, 31) + 1439.0 / 1440.0, 32.184 + 36.0},
        {"2017-01-01 0h, the last leap second in the table", JulianDayAt0h(2017, 1, 1), 69.184},
        {"2021-06-15 12h", JulianDayAt0h(2021, 6, 15) + 0.5, 69.184},
        {"2026-12-31 0h", JulianDayAt0h(2026, 12, 31), 69.184},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_NEAR(TtMinusUtcSeconds(c.Jd), c.Seconds, 1e-9);  // s
    }
}

// Past the table's end ERFA keeps its last value (and flags years far past
// its release as dubious); TT - UTC keeps it too, for any later instant.
TEST(TimeScales, KeepsTheTablesLastValueAfterItsEnd)
{
    const double cases[] = {JulianDayAt0h(2040, 1, 1), JulianDayAt0h(2099, 12, 31), 5373483.5 /* 9999-12-31 */,
                            1e7, 1e9 + 1.0, 1e300};
    for (const double jd : cases) {
        SCOPED_TRACE(std::to_string(jd));
        EXPECT_EQ(TtMinusUtcSeconds(jd), 69.184);
    }
}

TEST(TimeScales, UtcToTtAddsTheDifference)
{
    const double utc = JulianDayAt0h(2025, 1, 1);
    // s; the sum is rounded to the Julian Day's ulp (40 us near 2.46e6)
    EXPECT_NEAR((UtcToTtJulianDay(utc) - utc) * 86400.0, 69.184, 3e-5);
    EXPECT_TRUE(std::isnan(TtMinusUtcSeconds(std::nan(""))));
    EXPECT_TRUE(std::isnan(TtMinusUtcSeconds(-INFINITY)));
}

// The model against Delta T as observed (Espenak and Meeus' table of values
// from Stephenson and Morrison and the Astronomical Almanac: 1800 13.7 s,
// 1850 7.1 s, 1900 -2.7 s, 1920 21.2 s, 1950 29.1 s, uncertain by about 1 s
// in the 19th century and 0.1 s in the 20th). The polynomials reproduce the
// table within that: the tolerances are the table's uncertainty.
TEST(TimeScales, ModelAgreesWithObservedDeltaT)
{
    struct Case {
        int Year;
        double Seconds, Tolerance;
    };
    const Case cases[] = {
        {1800, 13.7, 1.0}, {1850, 7.1, 1.0}, {1900, -2.7, 0.2}, {1920, 21.2, 0.2}, {1950, 29.1, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Year);
        // From a Julian Day, as callers give it: the model is evaluated at
        // the decimal year of 1 January 0h, one day off the year's start
        // in 1800 (Julian years from 2000), 0.008 s of Delta T.
        const double jd = 2451544.5 + (c.Year - 2000) * 365.25;
        EXPECT_NEAR(TtMinusUtcSeconds(jd), c.Seconds, c.Tolerance);
        EXPECT_EQ(TtMinusUtcSeconds(jd), DeltaTModelSeconds(DecimalYear(jd)));
    }
}

// Each row's published first coefficient is the value at its origin, and
// before -500 the long-term parabola -20 + 32 u^2, u = (y - 1820)/100, holds.
TEST(TimeScales, ModelRowsGiveTheirPublishedValues)
{
    struct Case {
        double Year, Seconds;
    };
    const Case cases[] = {
        {0.0, 10583.6}, {1000.0, 1574.2}, {1600.0, 120.0}, {1700.0, 8.83}, {1800.0, 13.72},
        {1860.0, 7.62}, {1900.0, -2.79}, {1920.0, 21.20}, {1950.0, 29.07},
        {-1000.0, -20.0 + 32.0 * 28.2 * 28.2}, {-10000.0, -20.0 + 32.0 * 118.2 * 118.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Year);
        EXPECT_NEAR(DeltaTModelSeconds(c.Year), c.Seconds, 1e-9 * std::fabs(c.Seconds));
    }
}

// Where two rows meet, the model jumps by what the published rows leave:
// 0.25 s at 1600, 0.16 s at 1700, below 0.09 s elsewhere (measured), all
// well inside Delta T's own uncertainty there (tens of seconds before 1700).
TEST(TimeScales, ModelRowsMeetClosely)
{
    struct Case {
        double Year, Tolerance;
    };
    const Case cases[] = {{-500.0, 0.1}, {500.0, 0.1}, {1600.0, 0.3}, {1700.0, 0.2}, {1800.0, 0.1},
                          {1860.0, 0.1}, {1900.0, 0.1}, {1920.0, 0.1}, {1941.0, 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Year);
        const double before = DeltaTModelSeconds(std::nextafter(c.Year, -INFINITY));
        const double at = DeltaTModelSeconds(c.Year);
        EXPECT_NEAR(at, before, c.Tolerance);
    }
}

// At 1960 January 1 the model hands over to the leap-second table. The two
// meet within 0.03 s (33.1034 s from the model, 33.1275 s from the table),
// 0.013 arcsecond of the Moon's path.
TEST(TimeScales, ModelAndTableMeetAt1960)
{
    const double start = tracking::UtcStartJulianDay;
    const double table = TtMinusUtcSeconds(start);
    const double model = TtMinusUtcSeconds(std::nextafter(start, 0.0));
    EXPECT_NEAR(table, 32.184 + 0.943482, 1e-9);  // s, the 1960 rate formula
    EXPECT_NEAR(model, table, 0.03);
    EXPECT_NEAR(model, DeltaTModelSeconds(1960.0), 1e-6);  // s; the model's slope is 0.5 s a year
}

}  // namespace
