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

TEST_F(CalendarTest, DayOfYearCountsFromDayZeroOfJanuary)
{
    EXPECT_EQ(DateToJulianDay(0, 1, 1990) + 10.5L, 2447902.0L);
    EXPECT_EQ(DateToJulianDay(0, 1, 2024) + 60.0L, DateToJulianDay(29, 2, 2024));
}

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

TEST_F(CalendarTest, RoundTripFromTheGregorianReformOn)
{
    for (JulianDay jd = 2299160.5L; jd < 2816787.5L; jd += 1.0L) {  // to the year 3000
        const Date d = ToDate(jd);
        const JulianDay back = DateToJulianDay(static_cast<std::uint8_t>(d.day), static_cast<std::uint8_t>(d.month),
                                               static_cast<std::int16_t>(d.year));
        ASSERT_EQ(back, jd) << d.day << "." << d.month << "." << d.year;
    }
}

TEST_F(CalendarTest, CenturiesSince1900)
{
    EXPECT_EQ(CenturiesSince1900(2415020.0L), 0.0L);
    EXPECT_EQ(CenturiesSince1900(2451545.0L), 1.0L);
    EXPECT_LD_NEAR(CenturiesSince1900(2448724.5L), 0.922778918548939L, 1e-15L);
}

}  // namespace
