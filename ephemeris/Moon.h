#pragma once
// Lunar theory: geometric geocentric Moon, ecliptic and mean equinox of date
// (no nutation, aberration or light time).

namespace ephemeris {

// ComputeMoon: the Moon for one instant.
// Given:  T     Julian centuries from 1899 Dec 31 12h
//         Full  all rows of the three series, or only the rows of the short series
// Reads:  AstroConstants.TSquared, TCubed and EarthRadiusInAU, MeanAnomaly[Sun];
//         ComputeSun(T) for the same T runs first
// Writes: MeanLongitude[Moon], MeanAnomaly[Moon] rad (reduced before their
//         additive corrections, so up to about 0.00013 rad outside [0, 2pi));
//         NodeLongitude[Moon] rad [0, 2pi), the mean node without corrections;
//         GeoLongitude[Moon] rad [0, 2pi), GeoLatitude[Moon] rad,
//         GeoDistance[Moon] AU, from the horizontal parallax.
// Check value: T = 0.922778918548939 (JD 2448724.5), Full: longitude 2.3241047,
// latitude -0.0563600, parallax 0.0173133, distance 57.76196 Earth radii;
// short: 2.3239401, -0.0563969, parallax 0.0173278.
void ComputeMoon(long double T, bool Full);

}  // namespace ephemeris
