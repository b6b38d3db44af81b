#pragma once
// Angle and trigonometry helpers. Radians everywhere; the guards decide the
// results at the edges, so these are used instead of the library forms.

#include "astro/AstroConstants.h"

namespace astro {

// Degrees to radians: x * RadiansPerDegree. constexpr, so that coefficient
// tables given in degrees convert at full extended precision at compile time.
constexpr long double DegToRad(long double x) { return x * StartValues.RadiansPerDegree; }

// Radians to degrees: x / RadiansPerDegree.
constexpr long double RadToDeg(long double x) { return x / StartValues.RadiansPerDegree; }

// sin x and cos x together, from one reduction of x: the very values of
// std::sin(x) and std::cos(x) (tests/astro_sincos.cpp holds the library to that).
void SinCos(long double x, long double& sine, long double& cosine);

// The sine and the cosine of x from x reduced first, by the nearest multiple
// k of pi/2, to y = x - k pi/2 with |y| <= pi/4 (pi/2 in three parts of 32,
// 32 and 64 bits, the first two products exact for |k| < 2^31), then the
// library's sine or cosine of y and the quadrant of k. The library reduces
// every argument beyond pi/4 on its multiple-precision path (about 200 ns a
// call, against 50 ns within pi/4); these differ from std::sin and std::cos
// by an ulp or two of the result (y keeps 64 bits, the library's reduction
// more). Not for the reports, whose bits are the library's: for |x| < 1e9.
long double SinReduced(long double x);
long double CosReduced(long double x);
void SinCosReduced(long double x, long double& sine, long double& cosine);

// Arc sine in [-pi/2, pi/2] for -1 <= x <= 1; exactly +-HalfPi at x = +-1.
long double ArcSin(long double x);

// Arc cosine in [0, pi]: HalfPi - ArcSin(x).
long double ArcCos(long double x);

// Tangent of any angle. Where |cos| < 1e-16 the result is +-9.999999999e999
// (+ for a reduced angle <= pi), whose arc tangent is +-pi/2.
long double Tan(long double x);

// The same direction within one turn: [0, 2pi) for x >= 0, (0, 2pi] for x < 0
// (an exact negative multiple of 2pi gives 2pi). The turn count is a signed
// 32-bit integer, so |x / 2pi| must stay below 2^31.
long double NormalizeAngle(long double x);

// a to the power b, a > 0: exp(b ln a).
long double Power(long double a, long double b);

// Angle between two directions given as longitude and latitude (rad), in
// [0, pi]; below about 0.51 deg a small-angle form is used.
long double AngularDistance(long double lon1, long double lat1, long double lon2, long double lat2);

}  // namespace astro
