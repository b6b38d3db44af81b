#pragma once
// The UTC axis of the error picture: calendar dates of Julian days and tick
// marks whose step suits the span (minutes or hours within a day or two,
// days for a week or a month, months for a year, years beyond).

#include <string>
#include <vector>

namespace plot {

// A UTC calendar instant to the minute (proleptic Gregorian calendar).
struct CivilMinute {
    long long Year = 2000;
    int Month = 1;   // 1..12
    int Day = 1;     // 1..31
    int Hour = 0;    // 0..23
    int Minute = 0;  // 0..59
};

// CivilFromJulianDay: the calendar minute nearest to a UTC Julian day.
// Given:  utcJulianDay  days (UTC; a day starts at .5); finite
// Check:  CivilFromJulianDay(2451545.0) is 2000-01-01 12:00
CivilMinute CivilFromJulianDay(double utcJulianDay);

// JulianDayFromCivil: the UTC Julian day of a calendar minute (any month or
// day number; out-of-range values roll over: month 13 is January next year).
// Check:  JulianDayFromCivil({2000, 1, 1, 12, 0}) == 2451545.0
double JulianDayFromCivil(const CivilMinute& civil);

// FormatUtcDate: "2026 Jan 1" at midnight, "2026 Jan 1 06:30" otherwise
// (to the nearest minute), for titles.
// Given:  utcJulianDay  days (UTC), finite
// Check:  FormatUtcDate(2461041.5) == "2026 Jan 1"
std::string FormatUtcDate(double utcJulianDay);

struct TimeTick {
    double UtcJulianDay = 0.0;
    std::string Label;       // "06:00", "Mar 14", "Mar", "2026"
    std::string SecondLine;  // the date or year where it first appears or changes, else empty
};

// ChooseTimeTicks: ticks on whole calendar units within [start, end], with
// the smallest step from the list below that gives at most maxTicks ticks:
// 10, 15, 30 min; 1, 2, 3, 6, 12 h; days 1, 2, 5, 10, 15 of a month counted
// from day 1 (a tick just before the next month's 1st is left out);
// 1, 2, 3, 6 months; 1, 2, 5, 10, 20, 50 ... years.
// Given:  start, end  UTC Julian days, finite, start < end
//         maxTicks    at least 2
// Check:  2026 Jan 1 to 2027 Jan 1 with maxTicks 14: 13 ticks "Jan" ... "Jan",
//         the second lines "2026" and "2027" under the two Januaries
std::vector<TimeTick> ChooseTimeTicks(double start, double end, int maxTicks);

}  // namespace plot
