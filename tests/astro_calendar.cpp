/*
 * Checks the conversions between calendar dates and Julian Days, in both directions and at the
 * limits of their types. DateToJulianDay counts in the Gregorian calendar for all years, while
 * JulianDayToDate switches to Julian dates before 15 October 1582, so these two are inverse to
 * each other only from that day on. GregorianDateOf is the inverse over the whole range, and
 * DayStart gives the 0h UT that both directions are measured against. Fixed dates pin the values
 * first; loops over many days then test the round trips.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "tests/LongDoubleExpect.h"

using namespace astro;

namespace {

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override { InitAstroConstants(); }
};

// Plain ints, so that expected values need no casts and failure messages print numbers; a
// std::uint8_t would be streamed as a character.
struct Date {
    int day, month, year;
};

Date ToDate(JulianDay jd)
{
    std::uint8_t day = 0, month = 0;
    std::int16_t year = 0;
    JulianDayToDate(jd, day, month, year);
    return {day, month, year};
}

// Julian Days begin at noon, so 0h UT always ends in .5. All expected values are exact in binary,
// which allows EXPECT_EQ.
TEST_F(CalendarTest, DateToJulianDayGivesZeroHoursUt)
{
    const struct {
        int day, month, year;
        long double expected;
    } cases[] = {
        {1, 1, 2000, 2451544.5L},
        {30, 11, 1987, 2447129.5L},
        {29, 2, 2000, 2451603.5L},
        {1, 3, 2000, 2451604.5L},
        {0, 1, 2000, 2451543.5L},   // day 0: the last day of the month before
        {4, 10, 1582, 2299149.5L},  // no calendar switch on the way in
        {31, 12, 1899, 2415019.5L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "." << c.month << "." << c.year);
        EXPECT_EQ(DateToJulianDay(static_cast<std::uint8_t>(c.day), static_cast<std::uint8_t>(c.month),
                                  static_cast<std::int16_t>(c.year)),
                  c.expected);
    }
}

// Day 0 of January makes day-of-year sums direct: 2447891.5 + 10.5 is noon on 10 January 1990, and
// day 60 of 2024 is 31 + 29, the leap day.
TEST_F(CalendarTest, DayOfYearCountsFromDayZeroOfJanuary)
{
    EXPECT_EQ(DateToJulianDay(0, 1, 1990) + 10.5L, 2447902.0L);
    EXPECT_EQ(DateToJulianDay(0, 1, 2024) + 60.0L, DateToJulianDay(29, 2, 2024));
}

// The guard keeps a rounding error just below midnight from giving the previous day: 5e-8 day
// before midnight already counts as 1 January, 2e-7 day before is still 31 December.
TEST_F(CalendarTest, JulianDayToDateWithItsGuards)
{
    const struct {
        long double jd;
        Date expected;
    } cases[] = {
        {2451545.0L, {1, 1, 2000}},
        {2451544.5L, {1, 1, 2000}},
        {2451544.49999995L, {1, 1, 2000}},  // within the 1e-7 day guard before midnight
        {2451544.4999998L, {31, 12, 1999}},
        {2415020.0L, {31, 12, 1899}},
        {2299160.5L, {15, 10, 1582}},  // first Gregorian day
        {2299159.5L, {4, 10, 1582}},   // last Julian day
        {2299149.5L, {24, 9, 1582}},
        {2460352.5L, {12, 2, 2024}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(LongDoubleText(c.jd));
        const Date d = ToDate(c.jd);
        EXPECT_EQ(d.day, c.expected.day);
        EXPECT_EQ(d.month, c.expected.month);
        EXPECT_EQ(d.year, c.expected.year);
    }
}

// Cannot start earlier: 2299159.5 comes out as 4 October 1582, which DateToJulianDay turns into
// 2299149.5, ten days less.
TEST_F(CalendarTest, RoundTripFromTheGregorianReformOn)
{
    // Steps of one day from a .5 value stay exact, so the loop does not drift and the equality
    // test holds.
    for (JulianDay jd = 2299160.5L; jd < 2816787.5L; jd += 1.0L) {  // to the year 3000
        const Date d = ToDate(jd);
        const JulianDay back = DateToJulianDay(static_cast<std::uint8_t>(d.day), static_cast<std::uint8_t>(d.month),
                                               static_cast<std::int16_t>(d.year));
        ASSERT_EQ(back, jd) << d.day << "." << d.month << "." << d.year;
    }
}

TEST_F(CalendarTest, DayStartKeepsTheGuardOfJulianDayToDate)
{
    EXPECT_EQ(DayStart(2451545.3L), 2451544.5L);
    EXPECT_EQ(DayStart(2451544.49999995L), 2451544.5L);  // within 1e-7 day before midnight
    EXPECT_EQ(DayStart(2451544.4999998L), 2451543.5L);
    // The day must be found by rounding down: -0.7 lies between -1.5 and -0.5, and cutting toward
    // zero would give -0.5, which is after the instant.
    EXPECT_EQ(DayStart(-0.7L), -1.5L);  // before JD 0 the day still begins at the 0h UT before
}

// The same 2299159.5 that JulianDayToDate calls 4 October is 14 October here. The year 0 exists,
// so 31 December 0 is the day before 1 January 1.
TEST_F(CalendarTest, GregorianDateOfNamesTheDayDateToJulianDayCounts)
{
    const struct {
        long double jd;
        Date expected;
    } cases[] = {
        {2451545.0L, {1, 1, 2000}},
        {2451544.49999995L, {1, 1, 2000}},
        {2299160.5L, {15, 10, 1582}},
        {2299159.5L, {14, 10, 1582}},  // Julian 4 October 1582
        {2195880.0L, {5, 1, 1300}},    // Julian 29 December 1299
        {1794116.2L, {8, 1, 200}},     // Julian 9 January 200
        {1721424.5L, {31, 12, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(LongDoubleText(c.jd));
        std::uint8_t day = 0, month = 0;
        std::int16_t year = 0;
        ASSERT_TRUE(GregorianDateOf(c.jd, day, month, year));
        EXPECT_EQ(day, c.expected.day);
        EXPECT_EQ(month, c.expected.month);
        EXPECT_EQ(year, c.expected.year);
        EXPECT_EQ(DateToJulianDay(day, month, year), DayStart(c.jd));
    }
}

// Every day of years at the ends of the range, around the year 0, the
// centuries before it and the reform: the date comes back from its Julian Day.
TEST_F(CalendarTest, GregorianDateOfInvertsDateToJulianDay)
{
    for (const int year : {-32767, -32766, -5001, -5000, -401, -400, -101, -100, -99, -4, -3, -1, 0, 1, 100, 1300,
                           1582, 2000, 32767}) {
        const auto y = static_cast<std::int16_t>(year);
        for (int month = 1; month <= 12; ++month) {
            const auto m = static_cast<std::uint8_t>(month);
            const JulianDay first = DateToJulianDay(1, m, y);
            // December is closed with its 31 days, because 1 January of the next year would need
            // the year 32768 after 32767.
            const JulianDay next = month == 12 ? first + 31.0L : DateToJulianDay(1, static_cast<std::uint8_t>(m + 1), y);
            for (JulianDay jd = first; jd < next; jd += 1.0L) {
                std::uint8_t day = 0, mon = 0;
                std::int16_t yr = 0;
                // Asks at 18h UT, so the fraction of the day has to be dropped to get back to jd.
                ASSERT_TRUE(GregorianDateOf(jd + 0.75L, day, mon, yr)) << LongDoubleText(jd);
                ASSERT_EQ(DateToJulianDay(day, mon, yr), jd) << int(day) << "." << int(mon) << "." << yr;
                ASSERT_EQ(mon, month);
                ASSERT_EQ(yr, year);
                ASSERT_EQ(day, static_cast<int>(jd - first) + 1);
            }
        }
    }
}

TEST_F(CalendarTest, GregorianDateOfEndsWithTheSixteenBitYears)
{
    // Recognizable values that must still be there after the two failing calls: a false return
    // leaves the outputs untouched.
    std::uint8_t day = 7, month = 8;
    std::int16_t year = 9;
    // 31 December -32768: DateToJulianDay cannot reach 1 January of -32768.
    EXPECT_FALSE(GregorianDateOf(DateToJulianDay(1, 1, -32767) - 0.5L, day, month, year));
    EXPECT_FALSE(GregorianDateOf(DateToJulianDay(31, 12, 32767) + 1.5L, day, month, year));  // 1 January 32768
    EXPECT_EQ(day, 7);
    EXPECT_EQ(month, 8);
    EXPECT_EQ(year, 9);
    EXPECT_TRUE(GregorianDateOf(DateToJulianDay(1, 1, -32767), day, month, year));
    // The last accepted day is valid up to its end. This call overwrites the outputs of the one
    // before, so the checks below refer to it.
    EXPECT_TRUE(GregorianDateOf(DateToJulianDay(31, 12, 32767) + 0.9L, day, month, year));
    EXPECT_EQ(day, 31);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(year, 32767);
}

// (2451545 - 2415020) / 36525 is exactly 1; the last case is 33704.5 / 36525, which has no exact
// binary form and needs a tolerance.
TEST_F(CalendarTest, CenturiesSince1900)
{
    EXPECT_EQ(CenturiesSince1900(2415020.0L), 0.0L);
    EXPECT_EQ(CenturiesSince1900(2451545.0L), 1.0L);
    EXPECT_LD_NEAR(CenturiesSince1900(2448724.5L), 0.922778918548939L, 1e-15L);
}

}  // namespace
