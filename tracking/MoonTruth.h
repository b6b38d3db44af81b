#pragma once
// The truth a set is measured against: the Moon of the project's ephemeris
// (full series, geometric, geocentric) at TT, rotated from the mean equator
// and equinox of date into TEME (IAU 1980 nutation, then the equation of the
// equinoxes).

#include <vector>

namespace tracking {

struct MoonSample {
    double UtcJulianDay = 0.0;
    double Position[3] = {};  // km, TEME
};

// The Moon at one UTC instant. Reads and overwrites the ephemeris' global
// tables: call from one thread only. The module start-ups (astro,
// ephemeris) must have run.
MoonSample MoonInTeme(double utcJulianDay);

// The Moon at from, from + step, ... up to and including to (when it falls on
// a step; a last sample at to is added when it does not). Same threading rule.
std::vector<MoonSample> SampleMoon(double fromUtcJulianDay, double toUtcJulianDay, double stepMinutes);

}  // namespace tracking
