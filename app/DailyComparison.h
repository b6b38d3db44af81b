#pragma once
// The month's table of daily errors: ephemeris minus two-body prediction.

#include <cstdint>
#include <string>

#include "Calendar.h"
#include "Kepler.h"
#include "TextSink.h"

namespace app {

// The error x - y (rad) brought into (-pi, pi]: a difference across 0h of
// right ascension is small, not near 2pi.
long double SignedDifference(long double x, long double y);

// One row of the table: the day number (width 4), 11 blanks, then the errors
// in right ascension a, declination b and the total error s (rad), each in
// degrees with width 10 and 4 decimals, 8 blanks apart; 61 characters.
std::string DayRowText(int dayNumber, long double a, long double b, long double s);

// The orbit is set up once for 0h UT of the first; each of 31 days at 0h UT
// compares the ephemeris Moon with the prediction.
// Writes the month's 36-line table into comparisonFile.
void WriteDailyComparison(std::int16_t year, std::uint8_t month, astro::JulianDay JD1,
                          const kepler::KeplerElementSet& elements, TextSink& comparisonFile);

}  // namespace app
