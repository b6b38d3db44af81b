#pragma once
// The ephemeris tables: one set of per-body arrays that every driver call
// overwrites for its instant. Nothing records which instant they describe.
//
// Frame of every entry: ecliptic and mean equinox of date, geometric (no
// nutation, aberration or light time). Angles in rad, distances in AU.
//
// The tables are the report program's façade over the value functions
// (Places.h): the drivers compute records and store them here. Code that
// needs no tables calls the value functions and keeps its own records.

#include "ephemeris/Places.h"

namespace ephemeris {

// Unscoped inside the namespace, so that GeoDistance[Moon] reads as in the formulas.
enum BodyIndex : int {
    Sun = 0,
    Mercury = 1,
    Venus = 2,
    Earth = 3,
    Mars = 4,
    Jupiter = 5,
    Saturn = 6,
    Uranus = 7,
    Neptune = 8,
    Pluto = 9,  // reserved slot: nothing computes it, its entries stay zero
    Moon = 10,
};
inline constexpr int BodyCount = 11;

struct EphemerisTablesRecord {
    long double MeanLongitude[BodyCount];       // rad
    long double MeanAnomaly[BodyCount];         // rad
    long double HelioLongitude[BodyCount];      // rad
    long double HelioLatitude[BodyCount];       // rad
    long double HelioDistance[BodyCount];       // AU
    long double GeoLongitude[BodyCount];        // rad
    long double GeoLatitude[BodyCount];         // rad
    long double GeoDistance[BodyCount];         // AU
    long double RightAscension[BodyCount];      // rad, [0, 2pi) after ConvertAllToEquatorial
    long double Declination[BodyCount];         // rad
    long double OrbitEccentricity[BodyCount];   // pure number
    long double NodeLongitude[BodyCount];       // rad
    long double PerihelionArgument[BodyCount];  // rad
    long double OrbitInclination[BodyCount];    // rad
};

// Written by the ephemeris start-up (the entries no computation writes) and
// by the drivers; describes whichever instant was computed last.
extern EphemerisTablesRecord EphemerisTables;

// Each array by its own name: GeoDistance[Moon], RightAscension[Sun], ...
inline auto& MeanLongitude = EphemerisTables.MeanLongitude;
inline auto& MeanAnomaly = EphemerisTables.MeanAnomaly;
inline auto& HelioLongitude = EphemerisTables.HelioLongitude;
inline auto& HelioLatitude = EphemerisTables.HelioLatitude;
inline auto& HelioDistance = EphemerisTables.HelioDistance;
inline auto& GeoLongitude = EphemerisTables.GeoLongitude;
inline auto& GeoLatitude = EphemerisTables.GeoLatitude;
inline auto& GeoDistance = EphemerisTables.GeoDistance;
inline auto& RightAscension = EphemerisTables.RightAscension;
inline auto& Declination = EphemerisTables.Declination;
inline auto& OrbitEccentricity = EphemerisTables.OrbitEccentricity;
inline auto& NodeLongitude = EphemerisTables.NodeLongitude;
inline auto& PerihelionArgument = EphemerisTables.PerihelionArgument;
inline auto& OrbitInclination = EphemerisTables.OrbitInclination;

// The Sun's entries and AstroConstants' work values as the last ComputeSun
// (or ComputeSolarArguments, which leaves the Sun's place as it was) left
// them: what the drivers' later steps, ComputeMoon and ComputePlanets, take
// from the Sun.
SunRecord SunInTables();

}  // namespace ephemeris
