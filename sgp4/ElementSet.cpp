// The epoch of an element set as a UTC Julian Day split into day and fraction.

#include "sgp4/ElementSet.h"
#include "core/Calendar.h"

#include <cmath>

namespace sgp4 {

// EpochJulianDay: Day = Julian Day of 0h UTC of the epoch's date, Fraction =
// the fraction of EpochDay. Gregorian calendar throughout.
// Given:  set.EpochYear (four digits), set.EpochDay (1.0 = 1 January 0h UTC)
// Check:  2000, 1.5 gives Day 2451544.5, Fraction 0.5.
SplitJulianDay EpochJulianDay(const ElementSet& set)
{
    const double wholeDay = std::floor(set.EpochDay);
    SplitJulianDay jd;
    jd.Day = core::JulianDayAt0h(set.EpochYear, 1, 1) + (wholeDay - 1.0);
    jd.Fraction = set.EpochDay - wholeDay;
    return jd;
}

}  // namespace sgp4
