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

// T = (JD - 2415020.0) / 36525.0.
JulianCenturies CenturiesSince1900(JulianDay jd);

}  // namespace astro
