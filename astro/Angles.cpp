#include "astro/Angles.h"

#include <math.h>  // sincosl

#include <cmath>
#include <cstdint>

namespace astro {

void SinCos(long double x, long double& sine, long double& cosine)
{
    ::sincosl(x, &sine, &cosine);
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
