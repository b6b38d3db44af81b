#pragma once
// The month's table of daily errors: ephemeris minus two-body prediction.

#include <array>
#include <cstdint>
#include <string>

#include "astro/Calendar.h"
#include "kepler/Kepler.h"
#include "monthly/MonthlyFit.h"
#include "io/TextSink.h"

namespace monthly {

// The error x - y (rad) brought into (-pi, pi]: a difference across 0h of
// right ascension is small, not near 2pi.
long double SignedDifference(long double x, long double y);

// One row of the table: the day number (width 4), 11 blanks, then the errors
// in right ascension a, declination b and the total error s (rad), each in
// degrees with width 10 and 4 decimals, 8 blanks apart; 61 characters.
std::string DayRowText(int dayNumber, long double a, long double b, long double s);

// The table's 31 rows: days 0 to 30 after the first of the month at 0h UT.
inline constexpr int DailyRowCount = 31;

// The Moon at each row's instant, JD1 + 0 to JD1 + 30.
using DailyPlaces = std::array<MoonPlace, DailyRowCount>;

// The orbit is set up once for 0h UT of the first; each of 31 days at 0h UT
// compares the ephemeris Moon with the prediction. atJD1: the Moon at 0h UT
// of the first (MoonPlaceAt(JD1)), which the first row takes.
// Writes the month's 36-line table into comparisonFile and the Moon of every
// row into places.
void WriteDailyComparison(std::int16_t year, std::uint8_t month, const MoonPlace& atJD1,
                          const kepler::KeplerElementSet& elements, io::TextSink& comparisonFile, DailyPlaces& places);

// The same with the Moon at JD1 evaluated here.
void WriteDailyComparison(std::int16_t year, std::uint8_t month, astro::JulianDay JD1,
                          const kepler::KeplerElementSet& elements, io::TextSink& comparisonFile);

// The Moon at the instant t: the row of places at t where there is one (a
// shorter month's table runs into the next month), else MoonPlaceAt(t).
MoonPlace PlaceFromRowsOrEvaluate(astro::JulianDay t, const DailyPlaces& places);

}  // namespace monthly
