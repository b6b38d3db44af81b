#include "ephemeris/Sun.h"

#include <cmath>

#include "astro/AstroConstants.h"
#include "ephemeris/EphemerisTables.h"

namespace ephemeris {

namespace {

using S = SolarTheory;

// Equation of the centre C (rad) for the mean anomaly M; 2M and 3M are
// formed as M + M and M + 2M and used unreduced.
long double EquationOfCentre(long double T, long double T2, long double M)
{
    const long double twoM = M + M;
    const long double threeM = M + twoM;
    return (S::C10 - S::C11 * T - S::C12 * T2) * std::sin(M) + (S::C20 - S::C21 * T) * std::sin(twoM) +
           S::C3 * std::sin(threeM);
}

// Radius vector (AU) for the eccentricity e and the true anomaly v.
long double RadiusVector(long double e, long double v)
{
    return 1.0000002L * (1.0L - e * e) / (1.0L + e * std::cos(v));
}

void StoreSolarArguments(const SolarArguments& a)
{
    auto& K = astro::AstroConstants;
    K.TSquared = a.TSquared;
    K.TCubed = a.TCubed;
    MeanLongitude[Sun] = a.MeanLongitude;
    MeanAnomaly[Sun] = a.MeanAnomaly;
    K.Obliquity = a.Obliquity;
}

}  // namespace

SolarArguments SolarArgumentsAt(long double T)
{
    SolarArguments a{};
    a.TSquared = T * T;
    a.TCubed = T * a.TSquared;
    const long double T2 = a.TSquared;
    const long double T3 = a.TCubed;
    a.MeanLongitude = astro::NormalizeAngle(S::L0 + S::L1 * T + S::L2 * T2);
    a.MeanAnomaly = astro::NormalizeAngle(S::M0 + S::M1 * T + S::M2 * T2 + S::M3 * T3);
    a.Obliquity = S::Eps0 - S::Eps1 * T - S::Eps2 * T2 + S::Eps3 * T3;
    return a;
}

SunRecord SunAt(long double T)
{
    SunRecord p{};
    p.Solar = SolarArgumentsAt(T);
    const long double T2 = p.Solar.TSquared;
    const long double L = p.Solar.MeanLongitude;
    const long double M = p.Solar.MeanAnomaly;

    const long double C = EquationOfCentre(T, T2, M);
    p.GeoLongitude = astro::NormalizeAngle(L + C);
    const long double v = astro::NormalizeAngle(M + C);
    p.OrbitEccentricity = S::E0 - S::E1 * T - S::E2 * T2;
    p.GeoDistance = RadiusVector(p.OrbitEccentricity, v);
    // The Earth seen from the Sun: the opposite point at the same distance.
    p.EarthHelioLongitude = astro::NormalizeAngle(astro::Pi + p.GeoLongitude);
    return p;
}

void ComputeSolarArguments(long double T) { StoreSolarArguments(SolarArgumentsAt(T)); }

void ComputeSun(long double T)
{
    const SunRecord p = SunAt(T);
    StoreSolarArguments(p.Solar);
    HelioLatitude[Sun] = 0.0L;
    GeoLatitude[Sun] = 0.0L;
    GeoLongitude[Sun] = p.GeoLongitude;
    GeoDistance[Sun] = p.GeoDistance;
    OrbitEccentricity[Sun] = p.OrbitEccentricity;
    HelioDistance[Earth] = p.GeoDistance;
    HelioLatitude[Earth] = 0.0L;  // minus the Sun's geocentric latitude, which is zero here
    HelioLongitude[Earth] = p.EarthHelioLongitude;
    GeoDistance[Earth] = 0.0L;
}

}  // namespace ephemeris
