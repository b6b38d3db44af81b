#include "ephemeris/Sun.h"

#include <cmath>

#include "astro/AstroConstants.h"
#include "ephemeris/EphemerisTables.h"

namespace ephemeris {

namespace {

using S = SolarTheory;

// Equation of the centre C (rad) for the mean anomaly M; 2M and 3M are
// formed as M + M and M + 2M and used unreduced.
long double EquationOfCentre(long double T, long double M)
{
    const long double T2 = astro::AstroConstants.TSquared;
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

}  // namespace

void ComputeSolarArguments(long double T)
{
    auto& K = astro::AstroConstants;
    K.TSquared = T * T;
    K.TCubed = T * K.TSquared;
    const long double T2 = K.TSquared;
    const long double T3 = K.TCubed;

    MeanLongitude[Sun] = astro::NormalizeAngle(S::L0 + S::L1 * T + S::L2 * T2);
    MeanAnomaly[Sun] = astro::NormalizeAngle(S::M0 + S::M1 * T + S::M2 * T2 + S::M3 * T3);
    K.Obliquity = S::Eps0 - S::Eps1 * T - S::Eps2 * T2 + S::Eps3 * T3;
}

void ComputeSun(long double T)
{
    ComputeSolarArguments(T);
    const long double T2 = astro::AstroConstants.TSquared;
    const long double L = MeanLongitude[Sun];
    const long double M = MeanAnomaly[Sun];
    HelioLatitude[Sun] = 0.0L;
    GeoLatitude[Sun] = 0.0L;

    const long double C = EquationOfCentre(T, M);
    const long double trueLongitude = astro::NormalizeAngle(L + C);
    GeoLongitude[Sun] = trueLongitude;
    const long double v = astro::NormalizeAngle(M + C);
    const long double e = S::E0 - S::E1 * T - S::E2 * T2;
    const long double R = RadiusVector(e, v);
    GeoDistance[Sun] = R;
    OrbitEccentricity[Sun] = e;

    // The Earth seen from the Sun: the opposite point at the same distance.
    HelioDistance[Earth] = R;
    HelioLatitude[Earth] = 0.0L;  // minus the Sun's geocentric latitude, which is zero here
    HelioLongitude[Earth] = astro::NormalizeAngle(astro::Pi + trueLongitude);
    GeoDistance[Earth] = 0.0L;
}

}  // namespace ephemeris
