// SGP4/SDP4 osculating state: long- and short-period terms, Kepler's equation, TEME position and velocity.
// Part of SGP4/SDP4: sgp4/Sgp4.cpp tells the theory, the units and the "fix:" tags.

#include "sgp4/Sgp4Parts.h"

#include <cmath>

namespace sgp4 {

namespace detail {

// ---------------------------------------------------------------------------
// Osculating state.

// Long-period (J3) and short-period (J2) terms, Kepler's equation, and the
// state vector in TEME.
// Given:  p perturbed mean elements; sinI, cosI the sine and cosine of its
//         inclination; longL, longY the J3 factors for p's inclination;
//         con41, x1mth2, x7thm1 the inclination functions
// Returns position km, velocity km/s, or error 4 (p < 0) or 6 (r < 1 earth radius)
StateVector OsculatingState(const PerturbedElements& p, double sinI, double cosI, double longL, double longY,
                            double con41, double x1mth2, double x7thm1)
{
    const double ke = Ke();
    StateVector out;

    // Long-period terms in the equinoctial-like a_xN, a_yN and L.
    const double axN = p.E * std::cos(p.Perigee);
    double k = 1.0 / (p.A * (1.0 - p.E * p.E));
    const double ayN = p.E * std::sin(p.Perigee) + k * longY;
    const double longitude = p.MeanAnomaly + p.Perigee + p.Node + k * longL * axN;

    // Kepler's equation for E + omega: at most ten Newton steps, each at most 0.95 rad.
    const double u = Mod2Pi(longitude - p.Node);
    double ew = u;
    double correction = 9999.9;
    double sinEw = 0.0, cosEw = 0.0;
    for (int iteration = 1; std::fabs(correction) >= 1.0e-12 && iteration <= 10; ++iteration) {
        sinEw = std::sin(ew);
        cosEw = std::cos(ew);
        correction = 1.0 - cosEw * axN - sinEw * ayN;
        correction = (u - ayN * cosEw + axN * sinEw - ew) / correction;
        if (std::fabs(correction) >= 0.95)
            correction = correction > 0.0 ? 0.95 : -0.95;
        ew = ew + correction;
    }

    // Short-period terms.
    const double eCosE = axN * cosEw + ayN * sinEw;
    const double eSinE = axN * sinEw - ayN * cosEw;
    const double eLSq = axN * axN + ayN * ayN;
    const double pL = p.A * (1.0 - eLSq);  // semi-latus rectum, earth radii
    if (pL < 0.0) {
        out.Error = SemiLatusRectumNegative;
        return out;
    }
    const double r = p.A * (1.0 - eCosE);          // earth radii
    const double rDot = std::sqrt(p.A) * eSinE / r;  // earth radii per (1/ke) min
    const double rfDot = std::sqrt(pL) / r;
    const double betaL = std::sqrt(1.0 - eLSq);
    k = eSinE / (1.0 + betaL);
    const double sinU = p.A / r * (sinEw - ayN - axN * k);
    const double cosU = p.A / r * (cosEw - axN + ayN * k);
    double su = std::atan2(sinU, cosU);  // argument of latitude
    const double sin2u = (cosU + cosU) * sinU;
    const double cos2u = 1.0 - 2.0 * sinU * sinU;
    k = 1.0 / pL;
    const double k1 = 0.5 * J2 * k;
    const double k2 = k1 * k;
    const double rK = r * (1.0 - 1.5 * k2 * betaL * con41) + 0.5 * k1 * x1mth2 * cos2u;
    su = su - 0.25 * k2 * x7thm1 * sin2u;
    const double nodeK = p.Node + 1.5 * k2 * cosI * sin2u;
    const double inclK = p.Inclination + 1.5 * k2 * cosI * sinI * cos2u;
    const double rDotK = rDot - p.N * k1 * x1mth2 * sin2u / ke;
    const double rfDotK = rfDot + p.N * k1 * (x1mth2 * cos2u + 1.5 * con41) / ke;

    // Unit vectors toward the satellite (U) and along its motion (V), TEME.
    const double sinSu = std::sin(su), cosSu = std::cos(su);
    const double sinNode = std::sin(nodeK), cosNode = std::cos(nodeK);
    const double sinIk = std::sin(inclK), cosIk = std::cos(inclK);
    const double mx = -sinNode * cosIk;
    const double my = cosNode * cosIk;
    const double U[3] = {mx * sinSu + cosNode * cosSu, my * sinSu + sinNode * cosSu, sinIk * sinSu};
    const double V[3] = {mx * cosSu - cosNode * sinSu, my * cosSu - sinNode * sinSu, sinIk * cosSu};

    // fix: a radius below one earth radius is reported as decayed.
    if (rK < 1.0) {
        out.Error = SatelliteDecayed;
        return out;
    }
    const double kmPerSecond = EarthRadiusKm * ke / 60.0;  // earth radii per (1/ke) min in km/s
    for (int i = 0; i < 3; ++i) {
        out.Position[i] = rK * U[i] * EarthRadiusKm;
        out.Velocity[i] = (rDotK * U[i] + rfDotK * V[i]) * kmPerSecond;
    }
    return out;
}

}  // namespace detail
}  // namespace sgp4
