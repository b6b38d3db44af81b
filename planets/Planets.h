#pragma once
// Planetary ephemeris: mean elements, two-body positions, perturbations.
// Frame: ecliptic and mean equinox of date, geometric; angles in rad,
// distances in AU.

#include "planets/PlanetaryElements.h"

namespace planets {

// Tolerance of SolveKepler for the planets: 0.01 deg to six significant digits, rad.
inline constexpr long double PlanetKeplerTolerance = 0.000174533L;

// ComputePlanets: heliocentric and geocentric ecliptic places of Mercury,
// Venus, Mars, Jupiter, Saturn, Uranus and Neptune.
// Given:  T     Julian centuries from 1899 Dec 31 12h
//         Full  with the perturbations, or pure two-body orbits
// Reads:  PlanetaryElements; TSquared, TCubed; GeoLongitude[Sun],
//         GeoDistance[Sun], MeanAnomaly[Sun]: ComputeSun(T) runs first
// Writes for k = 1, 2, 4 .. 8: MeanLongitude, OrbitEccentricity,
//         OrbitInclination, PerihelionArgument, NodeLongitude, MeanAnomaly
//         (unperturbed mean elements of date); HelioLongitude, HelioLatitude,
//         HelioDistance (AU); GeoLongitude [0, 2pi), GeoLatitude, GeoDistance (AU).
void ComputePlanets(long double T, bool Full);

// Eccentric anomaly (rad) by the fixed-point iteration E = M + e sin E,
// started at E = M, until two successive values differ by at most
// tolerance (rad). No iteration limit: callers keep e well below 1
// (the planets' orbits stay below 0.25). Returns M itself for |M| <= tolerance.
long double SolveKepler(long double M, long double e, long double tolerance);

// True anomaly (rad, within one turn) from the eccentric anomaly E (rad)
// and the eccentricity 0 <= e < 1.
long double TrueAnomaly(long double E, long double e);

}  // namespace planets
