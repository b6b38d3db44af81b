// The epoch of an element set as a UTC Julian Day split into day and fraction.

#include "sgp4/ElementSet.h"
#include "core/EpochText.h"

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
    jd.Day = JulianDayAt0h(set.EpochYear, 1, 1) + (wholeDay - 1.0);
    jd.Fraction = set.EpochDay - wholeDay;
    return jd;
}

std::vector<double> WindowMinutes(const PropagationWindow& window, bool withEpoch)
{
    const double from = window.StartMinutes, to = window.StopMinutes, step = window.StepMinutes;
    std::vector<double> minutes;
    if (withEpoch) minutes.push_back(0.0);
    if (!withEpoch || from != 0.0) minutes.push_back(from);
    if (!(step > 0.0) || (to - from) / step > 1.0e6) {
        if (to > from) minutes.push_back(to);
        return minutes;
    }
    for (double t = from; t < to;) {
        t += step;
        if (t > to) t = to;
        minutes.push_back(t);
    }
    return minutes;
}

}  // namespace sgp4
