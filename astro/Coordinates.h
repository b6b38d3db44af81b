#pragma once
// Conversions between rectangular, spherical, ecliptic and equatorial forms.
// Angles in radians; lengths in whatever unit the caller uses.

namespace astro {

// Distance, longitude (from +x toward +y) and latitude (toward +z).
// Longitude in [0, 2pi), except -pi/2 for x = 0, y < 0; all zero at the origin.
void RectangularToSpherical(long double x, long double y, long double z,
                            long double& distance, long double& longitude, long double& latitude);

// The longitude that RectangularToSpherical gives for a point (x, y, z) off
// the origin, which does not depend on z: [0, 2pi), except -pi/2 for x = 0, y < 0.
long double PlaneLongitude(long double x, long double y);

void SphericalToRectangular(long double distance, long double longitude, long double latitude,
                            long double& x, long double& y, long double& z);

// Ecliptic longitude and latitude to right ascension and declination with the
// current AstroConstants.Obliquity. alpha in [-pi/2, 3pi/2), not reduced.
void EclipticToEquatorial(long double lambda, long double beta, long double& alpha, long double& delta);

// The same with sinEps and cosEps, the sine and cosine of the obliquity,
// given: for converting many places with one obliquity.
void EclipticToEquatorial(long double lambda, long double beta, long double sinEps, long double cosEps,
                          long double& alpha, long double& delta);

}  // namespace astro
