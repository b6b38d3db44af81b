// The epoch of an element set as a UTC Julian Day split into day and fraction.

#include "ElementSet.h"

#include <cmath>

namespace sgp4 {

// EpochJulianDay: Day = Julian Day of 0h UTC of the epoch's date, Fraction =
// the fraction of EpochDay. Gregorian calendar throughout.
// Given:  set.EpochYear (four digits), set.EpochDay (1.0 = 1 January 0h UTC)
// Check:  2000, 1.5 gives Day 2451544.5, Fraction 0.5.
SplitJulianDay EpochJulianDay(const ElementSet& set)
{
    const long y = set.EpochYear - 1;
    // Julian Day of 1 January 0h: 1721425.5 is 1 January of year 1, 0h.
    const long daysBeforeYear = 365L * y + y / 4 - y / 100 + y / 400;
    const double wholeDay = std::floor(set.EpochDay);
    SplitJulianDay jd;
    jd.Day = 1721425.5 + static_cast<double>(daysBeforeYear) + (wholeDay - 1.0);
    jd.Fraction = set.EpochDay - wholeDay;
    return jd;
}

}  // namespace sgp4
