#pragma once
// Mean orbital elements of the planets as cubic polynomials in time.

#include "ephemeris/EphemerisTables.h"

namespace planets {

// c0 + c1*T + c2*T^2 + c3*T^3; angles in rad (c1 rad per century, c2 rad
// per century^2, c3 rad per century^3), the eccentricity a pure number.
struct ElementPolynomial {
    long double c0;
    long double c1;
    long double c2;
    long double c3;
};

// Rows by BodyIndex 1 (Mercury) to 9 (Pluto); slot 0 only keeps the index
// equal to the BodyIndex and is never written or read. Rows 3 (Earth, whose
// place comes from the solar theory) and 9 (Pluto, never computed) are zero.
inline constexpr int ElementRowCount = ephemeris::Pluto + 1;

struct PlanetaryElementsRecord {
    ElementPolynomial MeanLongitude[ElementRowCount];       // L, rad
    long double SemiMajorAxis[ElementRowCount];             // a, AU, constant
    ElementPolynomial OrbitEccentricity[ElementRowCount];   // e
    ElementPolynomial OrbitInclination[ElementRowCount];    // i to the ecliptic, rad
    ElementPolynomial PerihelionArgument[ElementRowCount];  // omega, rad
    ElementPolynomial NodeLongitude[ElementRowCount];       // Omega, rad
};

// The element rows as constants, filled at compile time: what the value
// functions (PlanetsAt) read when given no other record.
extern const PlanetaryElementsRecord PlanetaryElementTable;

// The report program's copy: written once by InitPlanetaryElements at
// start-up (the rows of PlanetaryElementTable) and read-only afterwards;
// ComputePlanets reads it.
extern PlanetaryElementsRecord PlanetaryElements;

// Start-up of the ephemeris module: fills PlanetaryElements for BodyIndex 1
// to 9, then sets to 0 the EphemerisTables entries that no computation
// writes (Pluto's places, the Moon's and the Sun's heliocentric places, the
// Earth's geocentric place, the Moon's PerihelionArgument and NodeLongitude).
// Runs once, after astro::InitAstroConstants.
void InitPlanetaryElements();

// Value of an element at T (Julian centuries from 1899 Dec 31 12h):
// ((c0 + c1*T) + c2*T2) + c3*T3, with T2 = T^2 and T3 = T^3 as the solar
// arguments give them for the same T. Pure.
long double EvaluateElement(const ElementPolynomial& element, long double T, long double T2, long double T3);

}  // namespace planets
