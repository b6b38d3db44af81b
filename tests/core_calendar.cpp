#include <gtest/gtest.h>

#include <cstdint>

#include "astro/Calendar.h"
#include "core/Calendar.h"

namespace {

TEST(CoreCalendar, JulianDayNumbersOfKnownDates)
{
    struct Case {
        long long Year;
        int Month, Day;
        long long JulianDayNumber;
    };
    const Case cases[] = {
        {2000, 1, 1, 2451545},  {-4713, 11, 24, 0},     {1582, 10, 15, 2299161}, {1, 1, 1, 1721426},
        {0, 1, 1, 1721060},     {0, 3, 1, 1721120},     {1858, 11, 17, 2400001}, {2025, 1, 1, 2460677},
        {2024, 13, 1, 2460677}, {2025, 0, 31, 2460676}, {2025, 2, 29, 2460736},  {-100, 3, 1, 1684595},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Year) + "-" + std::to_string(c.Month) + "-" + std::to_string(c.Day));
        EXPECT_EQ(core::JulianDayNumber(c.Year, c.Month, c.Day), c.JulianDayNumber);
    }
}

// Day by day across leap rules, the year 0 and negative years: the date of
// each day number is a real date, the day after it, and back to the number.
TEST(CoreCalendar, DayNumbersAndDatesAreInverse)
{
    core::CivilDate previous = core::DateOfJulianDayNumber(-2000000);
    for (long long jdn = -2000000 + 1; jdn <= 6000000; ++jdn) {
        const core::CivilDate date = core::DateOfJulianDayNumber(jdn);
        ASSERT_GE(date.Month, 1);
        ASSERT_LE(date.Month, 12);
        ASSERT_GE(date.Day, 1);
        ASSERT_LE(date.Day, core::DaysInMonth(date.Year, date.Month)) << jdn;
        const bool nextDay = date.Year == previous.Year && date.Month == previous.Month && date.Day == previous.Day + 1;
        const bool nextMonth = date.Day == 1 && previous.Day == core::DaysInMonth(previous.Year, previous.Month) &&
                               ((date.Year == previous.Year && date.Month == previous.Month + 1) ||
                                (date.Year == previous.Year + 1 && date.Month == 1 && previous.Month == 12));
        ASSERT_TRUE(nextDay || nextMonth) << jdn;
        ASSERT_EQ(core::JulianDayNumber(date.Year, date.Month, date.Day), jdn);
        previous = date;
    }
}

TEST(CoreCalendar, LeapYearsAndMonths)
{
    EXPECT_TRUE(core::IsLeapYear(2000));
    EXPECT_FALSE(core::IsLeapYear(1900));
    EXPECT_TRUE(core::IsLeapYear(2024));
    EXPECT_TRUE(core::IsLeapYear(0));
    EXPECT_TRUE(core::IsLeapYear(-4));
    EXPECT_FALSE(core::IsLeapYear(-100));
    EXPECT_TRUE(core::IsLeapYear(-400));
    EXPECT_EQ(core::DaysInMonth(2023, 2), 28);
    EXPECT_EQ(core::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(core::DaysInMonth(2024, 4), 30);
    EXPECT_EQ(core::DaysInMonth(2024, 0), 0);
    EXPECT_EQ(core::DaysInMonth(2024, 13), 0);
    EXPECT_EQ(core::DayOfYear(2024, 3, 1), 61);
    EXPECT_EQ(core::FloorDiv(-1, 4), -1);
    EXPECT_EQ(core::FloorDiv(-4, 4), -1);
    EXPECT_EQ(core::FloorDiv(7, -2), -4);
}

// The year 0 is a leap year of 366 days: 1 January 0 lies 366 days before
// 1 January 1 (the count of the years before it once took it as 365).
TEST(CoreCalendar, JulianDayAt0hOfTheYearZero)
{
    EXPECT_EQ(core::JulianDayAt0h(1, 1, 1), 1721425.5);
    EXPECT_EQ(core::JulianDayAt0h(0, 1, 1), 1721425.5 - 366.0);
    EXPECT_EQ(core::JulianDayAt0h(0, 12, 31), 1721425.5 - 1.0);
}

// moonkepler-ephem once took its calendar instants from the reports'
// long double calendar: the double calendar gives the same 0h of every
// date of the years it accepts, so the instants keep their bits.
TEST(CoreCalendar, AgreesWithTheReportsCalendarOnEveryDate)
{
    for (int year = 1; year <= 32767; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= core::DaysInMonth(year, month); ++day) {
                const long double reports = astro::DateToJulianDay(static_cast<std::uint8_t>(day),
                                                                   static_cast<std::uint8_t>(month),
                                                                   static_cast<std::int16_t>(year));
                const long double ours = static_cast<long double>(core::JulianDayNumber(year, month, day)) - 0.5L;
                ASSERT_EQ(ours, reports) << year << "-" << month << "-" << day;
                if (year <= 9999) {
                    ASSERT_EQ(core::JulianDayAt0h(year, month, day), static_cast<double>(reports));
                }
            }
        }
    }
}

}  // namespace
