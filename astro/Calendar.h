#pragma once
// Calendar dates, Julian Days and the time argument T.

#include <cstdint>
#include <string_view>

namespace astro {

using JulianDay = long double;         // days of the Julian Day count; days begin at 0h UT
using JulianCenturies = long double;   // (JD - 2415020.0) / 36525, from 1899 Dec 31 12h

// English month names, indexed 1 to 12 (entry 0 unused), at most 10
// characters each. Owned here, filled once by the program's start-up.
extern std::string_view MonthNames[13];

// JD at 0h UT of a Gregorian date (no calendar switch). Day 0 is the last day
// of the preceding month. The intermediate year and century counts are
// 16-bit integers, as the report format has always computed them.
JulianDay DateToJulianDay(std::uint8_t day, std::uint8_t month, std::int16_t year);

// Calendar date on which an instant falls (Julian calendar before JD 2299161,
// Gregorian from then on). An instant less than 1e-7 day before 0h UT counts
// to the new day.
void JulianDayToDate(JulianDay jd, std::uint8_t& day, std::uint8_t& month, std::int16_t& year);

// The 0h UT that begins the day on which an instant falls, with the guard of
// JulianDayToDate (an instant less than 1e-7 day before 0h UT counts to the
// new day). Check: 2451544.49999995 and 2451545.3 give 2451544.5.
JulianDay DayStart(JulianDay jd);

// The date that DateToJulianDay maps to DayStart(jd): the inverse of
// DateToJulianDay in its own calendar, Gregorian for every year, with the
// leap days and centuries its truncations give before the year 1. Where
// JulianDayToDate names a Julian-calendar date (before JD 2299161) this is
// the Gregorian date of the same day. Domain: the years -32767 to 32767,
// whose 1 January DateToJulianDay reaches through its 16-bit year; for an
// instant outside them it returns false and leaves the outputs unchanged.
// Check: 2299159.5 (4 October 1582, Julian) gives 14 October 1582.
bool GregorianDateOf(JulianDay jd, std::uint8_t& day, std::uint8_t& month, std::int16_t& year);

// T = (JD - 2415020.0) / 36525.0.
JulianCenturies CenturiesSince1900(JulianDay jd);

}  // namespace astro
