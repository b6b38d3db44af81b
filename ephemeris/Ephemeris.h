#pragma once
// Drivers of the ephemeris: fill EphemerisTables for one instant.

#include "ephemeris/EphemerisTables.h"

namespace ephemeris {

// Start-up of the ephemeris module: the planetary element tables and the
// table entries that no computation writes. Runs once, after InitAstroConstants.
void InitEphemeris();

// ComputeSun(T), then ComputeMoon(T, Full).
// T: Julian centuries from 1899 Dec 31 12h. Full: all series rows, or the short ones.
void ComputeSunAndMoon(long double T, bool Full);

// ComputeSolarArguments(T), then ComputeMoon(T, Full): the Moon's entries,
// the Sun's mean anomaly and mean longitude and AstroConstants' Obliquity,
// TSquared and TCubed bit for bit as ComputeSunAndMoon leaves them, without
// the Sun's place (its geocentric and the Earth's heliocentric entries keep
// whatever an earlier call left).
void ComputeMoonAlone(long double T, bool Full);

// ComputeSun, ComputeMoon, ComputePlanets, then the Moon's heliocentric place.
void ComputeAllBodies(long double T, bool Full);

// RightAscension and Declination of all 11 bodies from the geocentric
// ecliptic entries, with the current Obliquity.
void ConvertAllToEquatorial();

// RightAscension[body] rad [0, 2pi) and Declination[body] rad from
// GeoLongitude[body] and GeoLatitude[body], with the current Obliquity:
// bit for bit what ConvertAllToEquatorial writes for that body. Reads and
// writes no other body's entries. Check value: after ComputeSunAndMoon(T =
// 0.922778918548939, true), the Moon's right ascension 2.3506547 rad and
// declination 0.2403266 rad.
void ConvertToEquatorial(BodyIndex body);

}  // namespace ephemeris
