#include "astro/Angles.h"

#include <math.h>  // sincosl

#include <cmath>
#include <cstdint>

namespace astro {

void SinCos(long double x, long double& sine, long double& cosine)
{
    ::sincosl(x, &sine, &cosine);
}

namespace {

// pi/2 = HalfPi1 + HalfPi2 + HalfPi3 + 2.3e-41: 32, 32 and 64 significant bits.
constexpr long double HalfPi1 = 0xc90fdaa2p-31L;
constexpr long double HalfPi2 = 0x85a308d3p-65L;
constexpr long double HalfPi3 = 0x98cc51701b839a25p-132L;
constexpr long double TwoOverPi = 0.636619772367581343075535053490057448L;

// y = x - k pi/2 with |y| <= pi/4 (within rounding), and k mod 4. x - k
// HalfPi1 is exact (Sterbenz: the two lie within a factor of 2 for k != 0).
long double ReduceToQuadrant(long double x, int& quadrant)
{
    // The nearest integer by a cut toward zero (std::nearbyint saves and
    // restores the floating-point environment, a fifth of a series' time).
    const long double t = x * TwoOverPi;
    const long long nearest = static_cast<long long>(t + (t >= 0.0L ? 0.5L : -0.5L));
    quadrant = static_cast<int>(nearest & 3);
    const auto k = static_cast<long double>(nearest);
    return ((x - k * HalfPi1) - k * HalfPi2) - k * HalfPi3;
}

}  // namespace

long double SinReduced(long double x)
{
    int quadrant = 0;
    const long double y = ReduceToQuadrant(x, quadrant);
    switch (quadrant) {
    case 0: return std::sin(y);
    case 1: return std::cos(y);
    case 2: return -std::sin(y);
    default: return -std::cos(y);
    }
}

long double CosReduced(long double x)
{
    int quadrant = 0;
    const long double y = ReduceToQuadrant(x, quadrant);
    switch (quadrant) {
    case 0: return std::cos(y);
    case 1: return -std::sin(y);
    case 2: return -std::cos(y);
    default: return std::sin(y);
    }
}

void SinCosReduced(long double x, long double& sine, long double& cosine)
{
    int quadrant = 0;
    const long double y = ReduceToQuadrant(x, quadrant);
    long double s = 0.0L, c = 0.0L;
    ::sincosl(y, &s, &c);
    switch (quadrant) {
    case 0: sine = s; cosine = c; break;
    case 1: sine = c; cosine = -s; break;
    case 2: sine = -s; cosine = -c; break;
    default: sine = -c; cosine = s; break;
    }
}

long double ArcSin(long double x)
{
    if (x == 1.0L) return StartValues.HalfPi;
    if (x == -1.0L) return -StartValues.HalfPi;
    return std::atan(x / std::sqrt(1.0L - x * x));
}

long double ArcCos(long double x)
{
    return StartValues.HalfPi - ArcSin(x);
}

long double Tan(long double x)
{
    // Stand-in for infinity; needs the extended exponent range.
    constexpr long double Infinite = 9.999999999e999L;
    x = NormalizeAngle(x);
    long double s, c;
    SinCos(x, s, c);
    if (std::fabs(c) < 1e-16L) return x <= Pi ? Infinite : -Infinite;
    return s / c;
}

long double NormalizeAngle(long double x)
{
    long double q = x / StartValues.TwoPi;
    if (q < 0.0L) q = q - 1.0L;
    const auto k = static_cast<std::int32_t>(q);  // cut toward zero
    return x - StartValues.TwoPi * k;
}

long double Power(long double a, long double b)
{
    return std::exp(b * std::log(a));
}

long double AngularDistance(long double lon1, long double lat1, long double lon2, long double lat2)
{
    const long double c = std::cos(lon1 - lon2) * std::cos(lat2) * std::cos(lat1) + std::sin(lat2) * std::sin(lat1);
    if (c > 0.99996L) {
        // Small separations: the arc cosine loses precision near 1.
        long double dLon = NormalizeAngle(lon1 - lon2);
        if (dLon > Pi) dLon = dLon - StartValues.TwoPi;
        const long double dLat = lat1 - lat2;
        const long double east = std::cos(lat1) * dLon;
        return std::sqrt(dLat * dLat + east * east);
    }
    return ArcCos(c);
}

}  // namespace astro
