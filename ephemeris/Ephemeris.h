#pragma once
// Drivers of the ephemeris: fill EphemerisTables for one instant. They are
// the report program's façade over the value functions (Sun.h, Moon.h,
// Planets.h and AllBodiesAt below), which compute from their arguments alone.

#include "ephemeris/EphemerisTables.h"
#include "ephemeris/Moon.h"
#include "planets/Planets.h"
#include "ephemeris/Sun.h"

namespace ephemeris {

// Every body for one instant: what ComputeAllBodies stores.
struct AllBodiesRecord {
    SunRecord Sun;
    MoonRecord Moon;                  // computed with Sun.Solar
    planets::PlanetRecords Planets;   // computed with Sun
    SphericalPlace MoonHeliocentric;  // Longitude rad [0, 2pi), Latitude rad, Distance AU
};

// The Moon seen from the Sun: the Earth's heliocentric vector (the Sun's
// place turned by pi) plus the Moon's geocentric vector, both ecliptic of
// date in AU. Pure. Check value: at T = 0.922778918548939 (JD 2448724.5),
// full series, longitude 3.5292085 rad, latitude -0.0001383 rad, 1.0033721 AU.
SphericalPlace MoonHeliocentricPlace(const SphericalPlace& earthHeliocentric, const MoonRecord& moon);

// AllBodiesAt: SunAt(T), MoonAt(T, Full, its solar arguments),
// PlanetsAt(T, Full, that Sun), then the Moon's heliocentric place.
// Reads and writes no global state; any thread may call it. Bit for bit
// what ComputeAllBodies(T, Full) stores.
AllBodiesRecord AllBodiesAt(long double T, bool Full);

// Geocentric right ascension and declination (rad) of an ecliptic place.
struct EquatorialPlace {
    long double RightAscension;  // rad [0, 2pi), reduced by NormalizeAngle
    long double Declination;     // rad
};

// EquatorialPlaceOf: the place at ecliptic longitude and latitude (rad) on
// the equator of the obliquity whose sine and cosine are given: bit for bit
// what ConvertAllToEquatorial stores for a body there when Obliquity is
// that obliquity. Pure. Check value: the Moon of T = 0.922778918548939
// (full series) on the equator of that date: right ascension 2.3506547 rad,
// declination 0.2403266 rad.
EquatorialPlace EquatorialPlaceOf(long double longitude, long double latitude, long double sinEps,
                                  long double cosEps);

// The report program's façade --------------------------------------------
// The drivers below read and write EphemerisTables and AstroConstants' work
// values, one instant at a time: they are for one thread (the report
// program's); code on several threads calls the value functions above.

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
