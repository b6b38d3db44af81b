// SDP4 deep space: the lunar-solar secular rates and periodic terms.
// Part of SGP4/SDP4: sgp4/Sgp4.cpp tells the theory, the units and the "fix:" tags.

#include "sgp4/Sgp4Parts.h"

#include <cmath>

namespace sgp4 {

namespace detail {

namespace {

// ---------------------------------------------------------------------------
// Deep space: lunar-solar terms.

// The two perturbing bodies: mean motion, orbital eccentricity, and the
// strength C1 of their tidal potential at the satellite; C1 / n (n the
// satellite's mean motion) is the dimensionless scale s3 of its terms.
struct Perturber {
    double MeanMotion;    // rad/min
    double Eccentricity;
    double Strength;      // C1, rad/min
};
constexpr Perturber Perturbers[2] = {
    {1.19459e-5, 0.01675, 2.9864797e-6},    // Sun
    {1.5835218e-4, 0.05490, 4.7968065e-7},  // Moon
};

// A body's orbit plane relative to the satellite's: cosine and sine of its
// argument of perigee g, inclination i (to the equator) and node h measured
// from the satellite's node.
struct BodyOrientation {
    double CosG, SinG, CosI, SinI, CosH, SinH;
};

// The satellite's epoch orbit as the lunar-solar factors take it.
struct SatelliteOrbit {
    double E, E2, Beta2, Beta;  // e0, e0^2, 1 - e0^2, sqrt(1 - e0^2)
    double CosI, SinI;          // inclination i0
    double CosW, SinW;          // argument of perigee omega0
    double InvMeanMotion;       // 1 / n0'', min/rad
};

// The orientation factors of one body's potential (the report's s1..s7 and
// z1..z33), from the direction cosines a1..a10 of the body's orbit in the
// satellite's orbit frame.
struct PerturberFactors {
    double S1, S2, S3, S4, S5, S6, S7;
    double Z1, Z2, Z3, Z11, Z12, Z13, Z21, Z22, Z23, Z31, Z32, Z33;
};

PerturberFactors Factors(const BodyOrientation& b, const SatelliteOrbit& o, double strength)
{
    const double a1 = b.CosG * b.CosH + b.SinG * b.CosI * b.SinH;
    const double a3 = -b.SinG * b.CosH + b.CosG * b.CosI * b.SinH;
    const double a7 = -b.CosG * b.SinH + b.SinG * b.CosI * b.CosH;
    const double a8 = b.SinG * b.SinI;
    const double a9 = b.SinG * b.SinH + b.CosG * b.CosI * b.CosH;
    const double a10 = b.CosG * b.SinI;
    const double a2 = o.CosI * a7 + o.SinI * a8;
    const double a4 = o.CosI * a9 + o.SinI * a10;
    const double a5 = -o.SinI * a7 + o.CosI * a8;
    const double a6 = -o.SinI * a9 + o.CosI * a10;

    const double x1 = a1 * o.CosW + a2 * o.SinW;
    const double x2 = a3 * o.CosW + a4 * o.SinW;
    const double x3 = -a1 * o.SinW + a2 * o.CosW;
    const double x4 = -a3 * o.SinW + a4 * o.CosW;
    const double x5 = a5 * o.SinW;
    const double x6 = a6 * o.SinW;
    const double x7 = a5 * o.CosW;
    const double x8 = a6 * o.CosW;

    const double e2 = o.E2;
    PerturberFactors f;
    f.Z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
    f.Z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
    f.Z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
    f.Z1 = 3.0 * (a1 * a1 + a2 * a2) + f.Z31 * e2;
    f.Z2 = 6.0 * (a1 * a3 + a2 * a4) + f.Z32 * e2;
    f.Z3 = 3.0 * (a3 * a3 + a4 * a4) + f.Z33 * e2;
    f.Z11 = -6.0 * a1 * a5 + e2 * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
    f.Z12 = -6.0 * (a1 * a6 + a3 * a5) + e2 * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
    f.Z13 = -6.0 * a3 * a6 + e2 * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
    f.Z21 = 6.0 * a2 * a5 + e2 * (24.0 * x1 * x5 - 6.0 * x3 * x7);
    f.Z22 = 6.0 * (a4 * a5 + a2 * a6) + e2 * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
    f.Z23 = 6.0 * a4 * a6 + e2 * (24.0 * x2 * x6 - 6.0 * x4 * x8);
    f.Z1 = f.Z1 + f.Z1 + o.Beta2 * f.Z31;
    f.Z2 = f.Z2 + f.Z2 + o.Beta2 * f.Z32;
    f.Z3 = f.Z3 + f.Z3 + o.Beta2 * f.Z33;
    f.S3 = strength * o.InvMeanMotion;
    f.S2 = -0.5 * f.S3 / o.Beta;
    f.S4 = f.S3 * o.Beta;
    f.S1 = -15.0 * o.E * f.S4;
    f.S5 = x1 * x3 + x2 * x4;
    f.S6 = x2 * x3 + x1 * x4;
    f.S7 = x2 * x4 - x1 * x3;
    return f;
}

// Periodic amplitudes of one body (BodyPeriodics without its mean anomaly).
// Given:  f the body's factors, e2 = e0^2, bodyEcc the body's eccentricity
BodyPeriodics PeriodicAmplitudes(const PerturberFactors& f, double e2, double bodyEcc)
{
    BodyPeriodics p;
    p.E2 = 2.0 * f.S1 * f.S6;
    p.E3 = 2.0 * f.S1 * f.S7;
    p.I2 = 2.0 * f.S2 * f.Z12;
    p.I3 = 2.0 * f.S2 * (f.Z13 - f.Z11);
    p.L2 = -2.0 * f.S3 * f.Z2;
    p.L3 = -2.0 * f.S3 * (f.Z3 - f.Z1);
    p.L4 = -2.0 * f.S3 * (-21.0 - 9.0 * e2) * bodyEcc;
    p.GH2 = 2.0 * f.S4 * f.Z32;
    p.GH3 = 2.0 * f.S4 * (f.Z33 - f.Z31);
    p.GH4 = -18.0 * f.S4 * bodyEcc;
    p.H2 = -2.0 * f.S2 * f.Z22;
    p.H3 = -2.0 * f.S2 * (f.Z23 - f.Z21);
    return p;
}

// Secular rates one body causes: e (1/min), i, M, gh = omega + Omega cos i,
// h = Omega sin i (rad/min).
struct BodyRates {
    double E, I, M, GH, H;
};
BodyRates SecularRates(const PerturberFactors& f, double bodyMotion, double e2)
{
    BodyRates r;
    r.E = f.S1 * bodyMotion * f.S5;
    r.I = f.S2 * bodyMotion * (f.Z11 + f.Z13);
    r.M = -bodyMotion * f.S3 * (f.Z1 + f.Z3 - 14.0 - 6.0 * e2);
    r.GH = f.S4 * bodyMotion * (f.Z31 + f.Z33 - 6.0);
    r.H = -bodyMotion * f.S2 * (f.Z21 + f.Z23);
    return r;
}

// Below 3 deg (and above 177 deg) inclination the h rate is set to zero:
// the node is ill defined there.
constexpr double NodeRateInclinationLimit = 5.2359877e-2;  // rad

}  // namespace

// Lunar-solar secular rates and periodic amplitudes at epoch.
// Given:  el (epoch in days from 1950, angles), shape of the epoch orbit
// Writes: d.Bodies, d.*Rate
// Check:  WIND (catalog 23333, 1994 day 305.49999999, e = 0.9728298):
//         Sun E2 = 0.04629809809, Moon mean anomaly 5.607868196 rad,
//         EccentricityRate 2.96814e-09 per min.
void SetLunarSolarTerms(const EpochElements& el, const EpochShape& shape, DeepSpaceTerms& d)
{
    // The Moon's orbit at epoch: node on the ecliptic, inclination to the
    // equator, and its perigee's angle from the node.
    const double day = el.Days1950 + 18261.5;  // days from 1900 Jan 0.5
    const double moonNode = std::fmod(4.5236020 - 9.2422029e-4 * day, core::TwoPi);
    const double sinMoonNode = std::sin(moonNode);
    const double cosMoonNode = std::cos(moonNode);
    const double cosMoonIncl = 0.91375164 - 0.03568096 * cosMoonNode;
    const double sinMoonIncl = std::sqrt(1.0 - cosMoonIncl * cosMoonIncl);
    const double sinMoonH = 0.089683511 * sinMoonNode / sinMoonIncl;  // node on the equator
    const double cosMoonH = std::sqrt(1.0 - sinMoonH * sinMoonH);
    const double moonPerigee = 5.8351514 + 0.0019443680 * day;  // longitude of the Moon's perigee, Gamma
    double g = 0.39785416 * sinMoonNode / sinMoonIncl;
    const double gCos = cosMoonH * cosMoonNode + 0.91744867 * sinMoonH * sinMoonNode;
    g = std::atan2(g, gCos);
    g = moonPerigee + g - moonNode;

    const double sinNode = std::sin(el.Node);
    const double cosNode = std::cos(el.Node);
    SatelliteOrbit orbit;
    orbit.E = shape.E;
    orbit.E2 = shape.E2;
    orbit.Beta2 = 1.0 - shape.E2;
    orbit.Beta = std::sqrt(orbit.Beta2);
    orbit.CosI = shape.CosI;
    orbit.SinI = shape.SinI;
    orbit.CosW = std::cos(el.Perigee);
    orbit.SinW = std::sin(el.Perigee);
    orbit.InvMeanMotion = 1.0 / shape.N;

    // The Sun on the ecliptic (23.44 deg) with its perigee at a fixed angle.
    const BodyOrientation orientations[2] = {
        {0.1945905, -0.98088458, 0.91744867, 0.39785416, cosNode, sinNode},
        {std::cos(g), std::sin(g), cosMoonIncl, sinMoonIncl, cosMoonH * cosNode + sinMoonH * sinNode,
         sinNode * cosMoonH - cosNode * sinMoonH},
    };
    const double meanAnomalies[2] = {
        std::fmod(6.2565837 + 0.017201977 * day, core::TwoPi),
        std::fmod(4.7199672 + 0.22997150 * day - moonPerigee, core::TwoPi),
    };

    BodyRates rates[2];
    for (int b = 0; b < 2; ++b) {
        const PerturberFactors f = Factors(orientations[b], orbit, Perturbers[b].Strength);
        d.Bodies[b] = PeriodicAmplitudes(f, shape.E2, Perturbers[b].Eccentricity);
        d.Bodies[b].MeanAnomalyAtEpoch = meanAnomalies[b];
        rates[b] = SecularRates(f, Perturbers[b].MeanMotion, shape.E2);
    }

    // The element rates; the Sun's h rate is divided by sin i before it
    // enters the perigee rate, the Moon's after (the published grouping).
    const double cosI = shape.CosI;
    const double sinI = shape.SinI;
    const bool nearEquator = el.Inclination < NodeRateInclinationLimit || el.Inclination > core::Pi - NodeRateInclinationLimit;
    double sunH = rates[0].H;
    if (nearEquator)
        sunH = 0.0;
    if (sinI != 0.0)
        sunH = sunH / sinI;
    const double sunPerigee = rates[0].GH - cosI * sunH;
    double moonH = rates[1].H;
    if (nearEquator)
        moonH = 0.0;
    d.EccentricityRate = rates[0].E + rates[1].E;
    d.InclinationRate = rates[0].I + rates[1].I;
    d.MeanAnomalyRate = rates[0].M + rates[1].M;
    d.PerigeeRate = sunPerigee + rates[1].GH;
    d.NodeRate = sunH;
    if (sinI != 0.0) {
        d.PerigeeRate = d.PerigeeRate - cosI / sinI * moonH;
        d.NodeRate = d.NodeRate + moonH / sinI;
    }
}

// The time-only harmonics of the lunar-solar periodics at time t.
// Given:  d, t minutes from epoch
LunarSolarPhases LunarSolarPhasesAt(const DeepSpaceTerms& d, double t)
{
    LunarSolarPhases phases;
    phases.Minutes = t;
    phases.Valid = true;
    for (int b = 0; b < 2; ++b) {
        phases.MeanAnomalyAtEpoch[b] = d.Bodies[b].MeanAnomalyAtEpoch;
        const double m = d.Bodies[b].MeanAnomalyAtEpoch + Perturbers[b].MeanMotion * t;
        const double f = m + 2.0 * Perturbers[b].Eccentricity * std::sin(m);  // true anomaly to first order in e
        const double sinF = std::sin(f);
        phases.SinF[b] = sinF;
        phases.F2[b] = 0.5 * sinF * sinF - 0.25;
        phases.F3[b] = -0.5 * sinF * std::cos(f);
    }
    return phases;
}

// Lunar-solar periodics at the phases' time added to the mean elements.
// Given:  d, phases of d's epoch at t minutes from it (LunarSolarPhasesAt);
//         e, i, omega, Omega, M (rad) after the secular terms
// Writes: the same, perturbed; i may come out negative (the caller reflects
//         it); sinI, cosI of the perturbed i
void AddLunarSolarPeriodics(const DeepSpaceTerms& d, const LunarSolarPhases& phases, double& e, double& incl,
                            double& perigee, double& node, double& meanAnomaly, double& sinI, double& cosI)
{
    double pe = 0.0, pInc = 0.0, pL = 0.0, pGH = 0.0, pH = 0.0;
    for (int b = 0; b < 2; ++b) {
        const BodyPeriodics& p = d.Bodies[b];
        const double sinF = phases.SinF[b];
        const double f2 = phases.F2[b];
        const double f3 = phases.F3[b];
        pe = pe + (p.E2 * f2 + p.E3 * f3);
        pInc = pInc + (p.I2 * f2 + p.I3 * f3);
        pL = pL + (p.L2 * f2 + p.L3 * f3 + p.L4 * sinF);
        pGH = pGH + (p.GH2 * f2 + p.GH3 * f3 + p.GH4 * sinF);
        pH = pH + (p.H2 * f2 + p.H3 * f3);
    }
    incl = incl + pInc;
    e = e + pe;
    sinI = std::sin(incl);
    cosI = std::cos(incl);
    // fix: the choice between the direct form and Lyddane's takes the
    // perturbed inclination; 0.2 rad = 11.46 deg.
    if (incl >= 0.2) {
        pH = pH / sinI;
        pGH = pGH - cosI * pH;
        perigee = perigee + pGH;
        node = node + pH;
        meanAnomaly = meanAnomaly + pL;
        return;
    }
    // Lyddane: perturb sin i sin Omega and sin i cos Omega and the longitude
    // omega + M + Omega cos i instead of the singular node and perigee.
    const double sinNode = std::sin(node);
    const double cosNode = std::cos(node);
    double alpha = sinI * sinNode;
    double beta = sinI * cosNode;
    const double dAlpha = pH * cosNode + pInc * cosI * sinNode;
    const double dBeta = -pH * sinNode + pInc * cosI * cosNode;
    alpha = alpha + dAlpha;
    beta = beta + dBeta;
    node = Mod2Pi(node);
    double longitude = meanAnomaly + perigee + cosI * node;
    const double dLongitude = pL + pGH - pInc * node * sinI;
    longitude = longitude + dLongitude;
    const double nodeBefore = node;
    node = std::atan2(alpha, beta);
    // fix: keep the node on the branch it had before the periodics.
    if (std::fabs(nodeBefore - node) > core::Pi) {
        if (node < nodeBefore)
            node = node + core::TwoPi;
        else
            node = node - core::TwoPi;
    }
    meanAnomaly = meanAnomaly + pL;
    perigee = longitude - meanAnomaly - cosI * node;
}

}  // namespace detail
}  // namespace sgp4
