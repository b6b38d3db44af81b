/*
 * Converts positions and directions between rectangular, spherical, ecliptic and equatorial form
 * by closed trigonometric formulas. The spherical conversion leaves its longitude to
 * PlaneLongitude, and the shorter EclipticToEquatorial only derives the sine and cosine of the
 * obliquity before calling the longer one. The shared AstroConstants and StartValues are read at
 * call time, so they must hold their values by then.
 */
#include "astro/Coordinates.h"

#include <cmath>

#include "astro/Angles.h"

namespace astro {

void RectangularToSpherical(long double x, long double y, long double z,
                            long double& distance, long double& longitude, long double& latitude)
{
    distance = std::sqrt(z * z + (y * y + x * x));
    // The origin has no direction, and z / distance would be 0 / 0.
    if (distance == 0.0L) {
        longitude = 0.0L;
        latitude = 0.0L;
        return;
    }
    latitude = ArcSin(z / distance);
    longitude = PlaneLongitude(x, y);
}

long double PlaneLongitude(long double x, long double y)
{
    // Here y / x cannot be formed. A point on the z axis also lands here and gets pi/2.
    if (x == 0.0L) return y >= 0.0L ? StartValues.HalfPi : -StartValues.HalfPi;
    long double a = std::atan(y / x);
    // The arctangent knows only the ratio, so the signs pick the half turn: (1, -1) goes from
    // -pi/4 to 3pi/4 here and to 7pi/4 below, while (-1, -1) goes from pi/4 to 5pi/4.
    if (a < 0.0L) a = a + Pi;
    if (y < 0.0L || (y == 0.0L && x < 0.0L)) a = a + Pi;
    if (a > StartValues.TwoPi) a = a - StartValues.TwoPi;
    return a;
}

void SphericalToRectangular(long double distance, long double longitude, long double latitude,
                            long double& x, long double& y, long double& z)
{
    long double sinLongitude, cosLongitude, sinLatitude, cosLatitude;
    SinCos(longitude, sinLongitude, cosLongitude);
    SinCos(latitude, sinLatitude, cosLatitude);
    const long double p = distance * cosLatitude;
    x = p * cosLongitude;
    y = p * sinLongitude;
    z = distance * sinLatitude;
}

void EclipticToEquatorial(long double lambda, long double beta, long double& alpha, long double& delta)
{
    long double sinEps, cosEps;
    SinCos(AstroConstants.Obliquity, sinEps, cosEps);
    EclipticToEquatorial(lambda, beta, sinEps, cosEps, alpha, delta);
}

void EclipticToEquatorial(long double lambda, long double beta, long double sinEps, long double cosEps,
                          long double& alpha, long double& delta)
{
    long double sinLambda, cosLambda, sinBeta, cosBeta;
    SinCos(lambda, sinLambda, cosLambda);
    SinCos(beta, sinBeta, cosBeta);
    delta = ArcSin(sinLambda * cosBeta * sinEps + sinBeta * cosEps);
    const long double n = sinLambda * cosBeta * cosEps - sinBeta * sinEps;  // cos(delta) sin(alpha)
    const long double d = cosLambda * cosBeta;                              // cos(delta) cos(alpha)
    if (d == 0.0L) {
        alpha = n >= 0.0L ? StartValues.HalfPi : -StartValues.HalfPi;
    } else {
        alpha = std::atan(n / d);
    }
    // n / d loses the sign of d; lambda = pi with beta = 0 gives an arctangent near 0 and needs
    // this half turn.
    if (d < 0.0L) alpha = alpha + Pi;
}

}  // namespace astro
