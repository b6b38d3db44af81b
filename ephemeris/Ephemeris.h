#pragma once
// Drivers of the ephemeris: fill EphemerisTables for one instant.

#include "EphemerisTables.h"

namespace ephemeris {

// Start-up of the ephemeris module: the planetary element tables and the
// table entries that no computation writes. Runs once, after InitAstroConstants.
void InitEphemeris();

// ComputeSun(T), then ComputeMoon(T, Full).
// T: Julian centuries from 1899 Dec 31 12h. Full: all series rows, or the short ones.
void ComputeSunAndMoon(long double T, bool Full);

// ComputeSun, ComputeMoon, ComputePlanets, then the Moon's heliocentric place.
void ComputeAllBodies(long double T, bool Full);

// RightAscension and Declination of all 11 bodies from the geocentric
// ecliptic entries, with the current Obliquity.
void ConvertAllToEquatorial();

}  // namespace ephemeris
