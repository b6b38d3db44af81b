/*
 * Checks the conversion between Julian Days and UTC calendar minutes, and the choice of tick marks
 * for a time axis. The conversions are tested first, in both directions, because the tick tests
 * build their spans with JulianDayFromCivil. Ticks are then compared label by label for typical
 * spans, and finally only by number over spans from minutes to millennia. Throughout, 13 is the
 * largest number of ticks asked for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/TimeAxis.h"

using plot::ChooseTimeTicks;
using plot::CivilMinute;
using plot::JulianDayFromCivil;

namespace {

TEST(TimeAxis, CalendarDatesOfJulianDays)
{
    // A Julian Day begins at noon, so midnight dates end in .5 and whole numbers give 12:00. In
    // the last row 18.25 / 24 of a day after midnight must come out as 18:15.
    const struct {
        double jd;
        CivilMinute civil;
    } cases[] = {
        {2451545.0, {2000, 1, 1, 12, 0}},    // J2000
        {2460676.5, {2025, 1, 1, 0, 0}},
        {2299160.5, {1582, 10, 15, 0, 0}},   // first day of the Gregorian calendar
        {2451603.5, {2000, 2, 29, 0, 0}},    // a century leap day
        {2415079.5, {1900, 3, 1, 0, 0}},     // 1900 is no leap year: Feb 28 was the day before
        {0.0, {-4713, 11, 24, 12, 0}},       // the origin, proleptic Gregorian
        {2461041.5 + 18.25 / 24.0, {2026, 1, 1, 18, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jd);
        const CivilMinute got = plot::CivilFromJulianDay(c.jd);
        EXPECT_EQ(got.Year, c.civil.Year);
        EXPECT_EQ(got.Month, c.civil.Month);
        EXPECT_EQ(got.Day, c.civil.Day);
        EXPECT_EQ(got.Hour, c.civil.Hour);
        EXPECT_EQ(got.Minute, c.civil.Minute);
        // Near 2.4 million a double resolves about 4.7e-10 day, so 1e-9 allows roughly two steps
        // of rounding.
        EXPECT_NEAR(JulianDayFromCivil(c.civil), c.jd, 1e-9);  // exact within a microsecond of day
    }
    // Months out of range roll over into the year.
    EXPECT_EQ(JulianDayFromCivil({2025, 13, 1, 0, 0}), JulianDayFromCivil({2026, 1, 1, 0, 0}));
    EXPECT_EQ(JulianDayFromCivil({2026, 0, 1, 0, 0}), JulianDayFromCivil({2025, 12, 1, 0, 0}));
}

// Joins both label lines with a bar, so one string comparison also proves which ticks have no
// second line.
std::vector<std::string> Labels(const std::vector<plot::TimeTick>& ticks)
{
    std::vector<std::string> labels;
    for (const auto& t : ticks) labels.push_back(t.Label + (t.SecondLine.empty() ? "" : "|" + t.SecondLine));
    return labels;
}

TEST(TimeAxis, TicksSuitTheSpan)
{
    const double jan1 = JulianDayFromCivil({2026, 1, 1, 0, 0});
    const double mar14 = JulianDayFromCivil({2026, 3, 14, 0, 0});
    // Ticks fall on round times inside the span, not on its ends: mar14 + 0.3 is 07:12, so the
    // first half-hour tick is 07:30. A tick exactly on an end counts, which gives a day 13
    // two-hour ticks. The second line appears on the first tick and again when its date or year
    // changes; decade labels have none.
    const struct {
        const char* what;
        double start, end;
        std::vector<std::string> labels;
    } cases[] = {
        {"a day: hours", mar14, mar14 + 1.0,
         {"00:00|2026 Mar 14", "02:00", "04:00", "06:00", "08:00", "10:00", "12:00", "14:00", "16:00", "18:00", "20:00",
          "22:00", "00:00|2026 Mar 15"}},
        {"six hours: half hours", mar14 + 0.3, mar14 + 0.55,
         {"07:30|2026 Mar 14", "08:00", "08:30", "09:00", "09:30", "10:00", "10:30", "11:00", "11:30", "12:00",
          "12:30", "13:00"}},
        {"a week: days", mar14, mar14 + 7.0,
         {"Mar 14|2026", "Mar 15", "Mar 16", "Mar 17", "Mar 18", "Mar 19", "Mar 20", "Mar 21"}},
        {"a month: every fifth day from the 1st, none on the 31st", JulianDayFromCivil({2026, 1, 1, 0, 0}),
         JulianDayFromCivil({2026, 2, 1, 0, 0}),
         {"Jan 1|2026", "Jan 6", "Jan 11", "Jan 16", "Jan 21", "Jan 26", "Feb 1"}},
        {"a year: months", jan1, JulianDayFromCivil({2027, 1, 1, 0, 0}),
         {"Jan|2026", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Jan|2027"}},
        {"three years: quarters", jan1, JulianDayFromCivil({2029, 1, 1, 0, 0}),
         {"Jan|2026", "Apr", "Jul", "Oct", "Jan|2027", "Apr", "Jul", "Oct", "Jan|2028", "Apr", "Jul", "Oct",
          "Jan|2029"}},
        {"a century: decades", JulianDayFromCivil({1995, 6, 1, 0, 0}), JulianDayFromCivil({2101, 1, 1, 0, 0}),
         {"2000", "2010", "2020", "2030", "2040", "2050", "2060", "2070", "2080", "2090", "2100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto ticks = ChooseTimeTicks(c.start, c.end, 13);
        EXPECT_EQ(Labels(ticks), c.labels);
        for (const auto& t : ticks) {
            // 1e-6 day, about 0.09 s, absorbs rounding for ticks lying on an end of the span.
            EXPECT_GE(t.UtcJulianDay, c.start - 1e-6);
            EXPECT_LE(t.UtcJulianDay, c.end + 1e-6);
        }
    }
}

TEST(TimeAxis, AnyReasonableSpanGetsAFewTicks)
{
    const double start = JulianDayFromCivil({2026, 1, 1, 0, 0});
    // Spans are in days: 0.01 is 14.4 minutes, 1e6 about 2700 years.
    for (const double span : {0.01, 0.1, 0.9, 1.5, 3.0, 10.0, 45.0, 100.0, 200.0, 800.0, 5000.0, 40000.0, 1e6}) {
        SCOPED_TRACE(span);
        const auto ticks = ChooseTimeTicks(start, start + span, 13);
        EXPECT_LE(ticks.size(), 13u);
        EXPECT_GE(ticks.size(), span < 0.05 ? 1u : 3u);  // a quarter hour holds one or two 10-minute ticks
    }
}

}  // namespace
