#pragma once
// Calendar arithmetic for element-set epochs: the day of the year with its
// fraction (1.0 = 1 January 0h UTC) against a Gregorian date and time of day.
// Proleptic Gregorian calendar, no switch; double precision as the epochs.

#include <cstdint>

namespace sgp4 {

bool IsLeapYear(int year);                // Gregorian rule
int DaysInYear(int year);                 // 365 or 366
int DaysInMonth(int year, int month);     // month 1..12; 0 for a month outside
int DayOfYear(int year, int month, int day);  // 1 January = 1; check: 2024-03-01 -> 61

// Julian Day of 0h UTC of a Gregorian date (x.5), years from 1.
// Check: 2025-01-01 gives 2460676.5, 0001-01-01 gives 1721425.5.
double JulianDayAt0h(int year, int month, int day);

// An epoch to the microsecond: Gregorian date and microseconds of the day.
struct CalendarEpoch {
    int Year = 0;
    int Month = 0;  // 1..12
    int Day = 0;    // 1..31
    std::int64_t Microseconds = 0;  // [0, 86400e6)
};

// The epoch (year, day of year with fraction) rounded to the nearest
// microsecond; a day that rounds into the next year carries into it.
// Given:  year, epochDay in [1, DaysInYear(year) + 1)
// Check:  2000, 225.77853128 -> 2000-08-12, 18h41m05.102592s
CalendarEpoch EpochToCalendar(int year, double epochDay);

// The day of the year with fraction of a Gregorian date and time (UTC).
// Check: 2020-10-13, 04:52:48.472320 (17568472320 us) -> 287.20333880
double CalendarToEpochDay(int year, int month, int day, std::int64_t microseconds);

}  // namespace sgp4
