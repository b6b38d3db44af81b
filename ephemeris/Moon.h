#pragma once
// Lunar theory: geometric geocentric Moon, ecliptic and mean equinox of date
// (no nutation, aberration or light time).

#include "ephemeris/Places.h"

namespace ephemeris {

// MoonAt: the Moon for one instant.
// Given:  T      Julian centuries from 1899 Dec 31 12h
//         Full   all rows of the three series, or only the rows of the short series
//         solar  T^2, T^3 and the Sun's mean anomaly (SolarArgumentsAt(T);
//                the drivers' ComputeMoon passes what the tables hold)
// Returns GeoLongitude rad [0, 2pi), GeoLatitude rad, GeoDistance AU (from
//         the horizontal parallax); MeanLongitude, MeanAnomaly rad (reduced
//         before their additive corrections, so up to about 0.00013 rad
//         outside [0, 2pi)); NodeLongitude rad [0, 2pi), the mean node
//         without corrections; and solar itself.
// Reads and writes no global state; any thread may call it.
// Check value: T = 0.922778918548939 (JD 2448724.5), Full: longitude 2.3241047,
// latitude -0.0563600, parallax 0.0173133, distance 57.76196 Earth radii;
// short: 2.3239401, -0.0563969, parallax 0.0173278.
MoonRecord MoonAt(long double T, bool Full, const SolarArguments& solar);

// The same with solar = SolarArgumentsAt(T): bit for bit the Moon that
// ComputeSunAndMoon(T, Full) stores, and in Solar.Obliquity the obliquity
// of date that it leaves.
MoonRecord MoonAt(long double T, bool Full);

// How the sines and cosines of the series' 100 arguments are taken: as the
// reports take them (std::sin, std::cos, astro::SinCos of the argument as
// summed), or through astro::SinReduced, CosReduced and SinCosReduced (the
// series then costs about half; the places differ from the first in the last
// bits of the long double, about 1e-19 rad).
enum class WaveReduction { AsReports, Reduced };

// MoonAt(T, Full) with the series' waves taken as `waves` says: the Moon of
// moonkepler-tle's series truth, never of the reports.
MoonRecord MoonAt(long double T, bool Full, WaveReduction waves);

// ComputeMoon: stores MoonAt(T, Full, the solar arguments in the tables).
// Reads:  AstroConstants.TSquared, TCubed, MeanAnomaly[Sun]; ComputeSun(T)
//         (or ComputeSolarArguments(T)) for the same T runs first
// Writes: MeanLongitude[Moon], MeanAnomaly[Moon], NodeLongitude[Moon],
//         GeoLongitude[Moon], GeoLatitude[Moon], GeoDistance[Moon].
void ComputeMoon(long double T, bool Full);

}  // namespace ephemeris
