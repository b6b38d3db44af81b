#pragma once
// The UTC calendar of the double-precision code: proleptic Gregorian dates
// (no switch, astronomical year numbering: year 0 is 1 BC), Julian Day
// numbers, and the day of the year with its fraction (1.0 = 1 January 0h
// UTC) of element-set epochs. One implementation for element-set texts,
// spans, the command lines and the picture's time axis.
// The reports' calendar in long double (astro/Calendar.h) is a separate one.

#include <cstdint>

namespace core {

// a / b rounded toward minus infinity (b != 0). Check: FloorDiv(-1, 4) == -1.
long long FloorDiv(long long a, long long b);

bool IsLeapYear(long long year);              // Gregorian rule, any year
int DaysInYear(long long year);               // 365 or 366
int DaysInMonth(long long year, int month);   // month 1..12; 0 for a month outside
int DayOfYear(int year, int month, int day);  // 1 January = 1; check: 2024-03-01 -> 61

// The Julian Day Number of a Gregorian date: the day that begins at Julian
// Day JDN - 0.5 (0h UTC). Any year; a month outside 1..12 rolls over into the
// years around (month 13 is January of the next year, month 0 December of the
// one before), and so does a day beyond the month.
// Check: 2000-01-01 gives 2451545, -4713-11-24 gives 0.
long long JulianDayNumber(long long year, int month, int day);

// The Gregorian date of a Julian Day Number, the inverse of JulianDayNumber.
struct CivilDate {
    long long Year = 2000;
    int Month = 1;  // 1..12
    int Day = 1;    // 1..31
};
// Check: 2451545 gives 2000-01-01.
CivilDate DateOfJulianDayNumber(long long julianDayNumber);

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

}  // namespace core

