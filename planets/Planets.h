#pragma once
// Planetary ephemeris: mean elements, two-body positions, perturbations.
// Frame: ecliptic and mean equinox of date, geometric; angles in rad,
// distances in AU.

#include "planets/PlanetaryElements.h"
#include "ephemeris/EphemerisTables.h"
#include "kepler/Kepler.h"
#include "ephemeris/Places.h"

namespace planets {

// Tolerance of SolveKepler for the planets: 0.01 deg to six significant digits, rad.
inline constexpr long double PlanetKeplerTolerance = 0.000174533L;

// The planets the theory computes, in the order it computes them (the
// Earth's place comes from the solar theory, Pluto is a reserved slot).
inline constexpr ephemeris::BodyIndex ComputedPlanets[] = {
    ephemeris::Mercury, ephemeris::Venus,  ephemeris::Mars,    ephemeris::Jupiter,
    ephemeris::Saturn,  ephemeris::Uranus, ephemeris::Neptune,
};

// One planet at one instant.
struct PlanetRecord {
    // Stage 1: the unperturbed mean elements of date.
    long double MeanLongitude;       // rad [0, 2pi)
    long double OrbitEccentricity;   // pure number
    long double OrbitInclination;    // rad, to the ecliptic
    long double PerihelionArgument;  // rad [0, 2pi)
    long double NodeLongitude;       // rad [0, 2pi)
    long double MeanAnomaly;         // rad [0, 2pi)
    // Stage 2: the (perturbed) places.
    long double HelioLongitude;  // rad; after the corrections may leave [0, 2pi) slightly
    long double HelioLatitude;   // rad
    long double HelioDistance;   // AU
    long double GeoLongitude;    // rad [0, 2pi)
    long double GeoLatitude;     // rad
    long double GeoDistance;     // AU
};

// The seven planets by BodyIndex; the rows of the Sun (0), the Earth (3)
// and Pluto (9) stay zero.
struct PlanetRecords {
    PlanetRecord Of[ElementRowCount];
};

// PlanetsAt: the planets for one instant.
// Given:  T         Julian centuries from 1899 Dec 31 12h
//         Full      with the perturbations, or pure two-body orbits
//         sun       the Sun for the same T (ephemeris::SunAt(T)): T^2,
//                   T^3, its mean anomaly, geocentric longitude and distance
//         elements  the element polynomials (PlanetaryElementTable, or the
//                   report program's PlanetaryElements)
// Reads and writes no global state; any thread may call it. Bit for bit
// what ComputePlanets stores for the same inputs.
// Check value: T = 0.922778918548939 (JD 2448724.5), Full: Jupiter at
// geocentric longitude 2.7085145 rad, latitude 0.0233617 rad, distance
// 4.6792493 AU (tests/planets_erfa.cpp holds all seven to ERFA's eraPlan94).
PlanetRecords PlanetsAt(long double T, bool Full, const ephemeris::SunRecord& sun,
                            const PlanetaryElementsRecord& elements = PlanetaryElementTable);

// ComputePlanets: stores PlanetsAt(T, Full, the Sun in the tables,
// PlanetaryElements).
// Given:  T     Julian centuries from 1899 Dec 31 12h
//         Full  with the perturbations, or pure two-body orbits
// Reads:  PlanetaryElements; TSquared, TCubed; GeoLongitude[Sun],
//         GeoDistance[Sun], MeanAnomaly[Sun]: ComputeSun(T) runs first
// Writes for k = 1, 2, 4 .. 8: MeanLongitude, OrbitEccentricity,
//         OrbitInclination, PerihelionArgument, NodeLongitude, MeanAnomaly
//         (unperturbed mean elements of date); HelioLongitude, HelioLatitude,
//         HelioDistance (AU); GeoLongitude [0, 2pi), GeoLatitude, GeoDistance (AU).
void ComputePlanets(long double T, bool Full);

// Eccentric anomaly (rad) of the planets: kepler::SolveKeplerFixedPoint, the
// fixed-point iteration E = M + e sin E started at E = M, until two
// successive values differ by at most tolerance (rad). Returns M itself for
// |M| <= tolerance.
inline long double SolveKepler(long double M, long double e, long double tolerance)
{
    return kepler::SolveKeplerFixedPoint(M, e, tolerance);
}

// True anomaly (rad, within one turn) from the eccentric anomaly E (rad)
// and the eccentricity 0 <= e < 1.
long double TrueAnomaly(long double E, long double e);

}  // namespace planets
