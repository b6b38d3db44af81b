// SGP4/SDP4 from Spacetrack Report No. 3 (Hoots & Roehrich 1980) with the
// corrections of AIAA 2006-6753 ("Revisiting Spacetrack Report #3", Vallado,
// Crawford, Hujsak, Kelso): WGS-72 constants, improved operation mode (GMST
// from the IAU 1982 expression, no extra angle wrapping in the Lyddane
// branch), zero epoch offsets of the lunar-solar periodics, the resonance
// integrator restarted from epoch on every call.
//
// Units inside: distances in earth radii (WGS-72), time in minutes, angles in
// rad; elements referred to TEME of epoch. Output in km and km/s, TEME.
//
// The published corrections and guards are tagged "fix:" at their lines, so
// that one grep finds them all. The order of the operations in the formulas
// is kept as published: the verification run is reproduced to 2e-7 km only
// with the same roundings in the sensitive places (epoch, resonance).

#include "sgp4/Sgp4.h"

#include <cmath>

namespace sgp4 {

using terms::BodyPeriodics;
using terms::DeepSpaceTerms;
using terms::EpochElements;
using terms::SecularTerms;

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;
constexpr double TwoThirds = 2.0 / 3.0;
constexpr double MinutesPerDay = 1440.0;

// WGS-72, the constants of the element-set standard.
constexpr double EarthRadiusKm = 6378.135;  // equatorial radius, km
constexpr double EarthMu = 398600.8;        // GM, km^3/s^2
constexpr double J2 = 0.001082616;
constexpr double J3 = -0.00000253881;
constexpr double J4 = -0.00000165597;
constexpr double J3OverJ2 = J3 / J2;

// ke = sqrt(GM) in earth radii^1.5 per minute (0.0743669161).
double Ke() { return 60.0 / std::sqrt(EarthRadiusKm * EarthRadiusKm * EarthRadiusKm / EarthMu); }

// Julian Days of 1950 Jan 0.0 UTC (the deep-space epoch origin) and J2000.
constexpr double JulianDay1950 = 2433281.5;
constexpr double JulianDay2000 = 2451545.0;

// fix: guard of the long-period factor 1 / (1 + cos i) at i = 180 deg.
constexpr double RetrogradeGuard = 1.5e-12;

// Greenwich mean sidereal time, IAU 1982 (UT1 taken as UTC), rad in [0, 2pi).
// Given:  julianDay  JD(UT1)
// Check:  JD 2451545.0 gives 67310.54841 s = 4.894961213 rad.
double MeanSiderealTime(double julianDay)
{
    const double t = (julianDay - JulianDay2000) / 36525.0;  // Julian centuries from J2000
    const double seconds =
        -6.2e-6 * t * t * t + 0.093104 * t * t + (876600.0 * 3600.0 + 8640184.812866) * t + 67310.54841;
    double theta = std::fmod(seconds * (Pi / 180.0) / 240.0, TwoPi);
    if (theta < 0.0)
        theta += TwoPi;
    return theta;
}

// J3 long-period factors for inclination i: the coefficient of L (times
// a_xN / p) and of a_yN (divided by p), p the semi-latus rectum.
struct LongPeriodFactors {
    double L;
    double Y;
};
LongPeriodFactors LongPeriod(double sinI, double cosI)
{
    LongPeriodFactors f;
    if (std::fabs(cosI + 1.0) > RetrogradeGuard)
        f.L = -0.25 * J3OverJ2 * sinI * (3.0 + 5.0 * cosI) / (1.0 + cosI);
    else
        f.L = -0.25 * J3OverJ2 * sinI * (3.0 + 5.0 * cosI) / RetrogradeGuard;
    f.Y = -0.5 * J3OverJ2 * sinI;
    return f;
}

// The epoch orbit's shape that the initialisation steps share.
struct EpochShape {
    double E;          // e0
    double E2;         // e0^2
    double Beta2;      // 1 - e0^2
    double Beta;       // sqrt(1 - e0^2)
    double CosI;       // cos i0
    double CosI2;      // cos^2 i0
    double SinI;       // sin i0
    double N;          // Brouwer mean motion n0'', rad/min
    double A;          // Brouwer semi-major axis a0'', earth radii
};

// ---------------------------------------------------------------------------
// Near earth: Brouwer elements, drag and gravity secular terms.

// Brouwer mean motion n0'' (rad/min) from the Kozai mean motion n0 (rad/min),
// removing the J2 share that the Kozai value contains.
// Check:  catalog 88888 (16.05824518 rev/day = 0.07006 rad/min Kozai):
//         0.07010615567 rad/min.
double BrouwerMeanMotion(double kozaiMotion, const EpochShape& shape)
{
    const double a1 = std::pow(Ke() / kozaiMotion, TwoThirds);
    const double d1 = 0.75 * J2 * (3.0 * shape.CosI2 - 1.0) / (shape.Beta * shape.Beta2);
    double delta = d1 / (a1 * a1);
    const double a0 = a1 * (1.0 - delta * delta - delta * (1.0 / 3.0 + 134.0 * delta * delta / 81.0));
    delta = d1 / (a0 * a0);
    return kozaiMotion / (1.0 + delta);
}

// Atmosphere model of the drag terms: the density parameter s and xi.
struct DensityModel {
    double S;   // s, earth radii from the centre (78 km altitude, lowered for low perigees)
    double Xi;  // 1 / (a0 - s), 1/earth radii
};

// Gravity and drag secular terms of SGP4.
// Given:  el (e0, i0, omega0, M0, n0'', B*), shape of the epoch orbit
// Writes: the returned terms and density, for DragPolynomials
// Check:  the report's SGP4 test set (catalog 88888, 16.05824518 rev/day,
//         i = 72.8435 deg, e = 0.0086731): n0'' = 0.07010615567 rad/min,
//         MeanAnomalyRate 0.07006729343, PerigeeRate -2.971792489e-05,
//         NodeRate -3.096311242e-05 rad/min.
SecularTerms NearEarthTerms(const EpochElements& el, const EpochShape& shape, DensityModel& density)
{
    const double e0 = shape.E;
    const double n0 = shape.N;
    const double a0 = shape.A;
    const double cosI0 = shape.CosI;
    const double cosI0Sq = shape.CosI2;
    const double sinI0 = shape.SinI;
    const double beta0 = shape.Beta;
    const double beta0Sq = shape.Beta2;

    SecularTerms s;
    const double p0 = a0 * beta0Sq;  // semi-latus rectum, earth radii
    const double con42 = 1.0 - 5.0 * cosI0Sq;
    s.Con41 = -con42 - cosI0Sq - cosI0Sq;
    s.X1mth2 = 1.0 - cosI0Sq;
    s.X7thm1 = 7.0 * cosI0Sq - 1.0;
    const double p0Sq = p0 * p0;
    const double perigeeRadius = a0 * (1.0 - e0);  // earth radii

    // Density parameters s and (q0 - s)^4 (earth radii): the standard 78 km
    // and 120 km; for perigees below 156 km s sits 78 km below perigee, and
    // at 20 km for perigees below 98 km.
    s.Simplified = perigeeRadius < (220.0 / EarthRadiusKm + 1.0);
    double sParam = 78.0 / EarthRadiusKm + 1.0;
    const double q0MinusS = (120.0 - 78.0) / EarthRadiusKm;
    double qMinusS4 = q0MinusS * q0MinusS * q0MinusS * q0MinusS;
    const double perigeeHeight = (perigeeRadius - 1.0) * EarthRadiusKm;  // km
    if (perigeeHeight < 156.0) {
        double sKm = perigeeHeight - 78.0;
        if (perigeeHeight < 98.0)
            sKm = 20.0;
        qMinusS4 = std::pow((120.0 - sKm) / EarthRadiusKm, 4.0);
        sParam = sKm / EarthRadiusKm + 1.0;
    }

    const double invP0Sq = 1.0 / p0Sq;
    const double xi = 1.0 / (a0 - sParam);
    density = {sParam, xi};
    s.Eta = a0 * e0 * xi;
    const double eta = s.Eta;
    const double etaSq = eta * eta;
    const double eEta = e0 * eta;
    const double psiSq = std::fabs(1.0 - etaSq);
    const double coef = qMinusS4 * std::pow(xi, 4.0);  // (q0 - s)^4 xi^4
    const double coef1 = coef / std::pow(psiSq, 3.5);
    const double c2 = coef1 * n0 *
        (a0 * (1.0 + 1.5 * etaSq + eEta * (4.0 + etaSq)) +
         0.375 * J2 * xi / psiSq * s.Con41 * (8.0 + 3.0 * etaSq * (8.0 + etaSq)));
    s.C1 = el.BStar * c2;
    double c3 = 0.0;
    if (e0 > 1.0e-4)
        c3 = -2.0 * coef * xi * J3OverJ2 * n0 * sinI0 / e0;
    s.C4 = 2.0 * n0 * coef1 * a0 * beta0Sq *
        (eta * (2.0 + 0.5 * etaSq) + e0 * (0.5 + 2.0 * etaSq) -
         J2 * xi / (a0 * psiSq) *
             (-3.0 * s.Con41 * (1.0 - 2.0 * eEta + etaSq * (1.5 - 0.5 * eEta)) +
              0.75 * s.X1mth2 * (2.0 * etaSq - eEta * (1.0 + etaSq)) * std::cos(2.0 * el.Perigee)));
    s.C5 = 2.0 * coef1 * a0 * beta0Sq * (1.0 + 2.75 * (etaSq + eEta) + eEta * etaSq);

    // Secular gravity rates: J2 to second order, J4.
    const double cosI0P4 = cosI0Sq * cosI0Sq;
    const double k1 = 1.5 * J2 * invP0Sq * n0;
    const double k2 = 0.5 * k1 * J2 * invP0Sq;
    const double k4 = -0.46875 * J4 * invP0Sq * invP0Sq * n0;
    s.MeanAnomalyRate =
        n0 + 0.5 * k1 * beta0 * s.Con41 + 0.0625 * k2 * beta0 * (13.0 - 78.0 * cosI0Sq + 137.0 * cosI0P4);
    s.PerigeeRate = -0.5 * k1 * con42 + 0.0625 * k2 * (7.0 - 114.0 * cosI0Sq + 395.0 * cosI0P4) +
        k4 * (3.0 - 36.0 * cosI0Sq + 49.0 * cosI0P4);
    const double nodeRateJ2 = -k1 * cosI0;
    s.NodeRate = nodeRateJ2 + (0.5 * k2 * (4.0 - 19.0 * cosI0Sq) + 2.0 * k4 * (3.0 - 7.0 * cosI0Sq)) * cosI0;

    // Drag in the perigee, mean anomaly and node.
    s.PerigeeDragFactor = el.BStar * c3 * std::cos(el.Perigee);
    s.AnomalyDragFactor = 0.0;
    if (e0 > 1.0e-4)
        s.AnomalyDragFactor = -TwoThirds * coef * el.BStar / eEta;
    s.NodeDragRate = 3.5 * beta0Sq * nodeRateJ2 * s.C1;
    s.T2 = 1.5 * s.C1;
    const double delta0Root = 1.0 + eta * std::cos(el.MeanAnomaly);
    s.Delta0 = delta0Root * delta0Root * delta0Root;
    s.SinM0 = std::sin(el.MeanAnomaly);

    const LongPeriodFactors longPeriod = LongPeriod(sinI0, cosI0);
    s.LongPeriodL = longPeriod.L;
    s.LongPeriodY = longPeriod.Y;
    return s;
}

// The higher-order drag polynomials (perigee at or above 220 km, near earth):
// D2..D4 of (a / a0)^(1/2) and T3..T5 of L / n0.
void SetDragPolynomials(SecularTerms& s, const EpochShape& shape, const DensityModel& density)
{
    const double a0 = shape.A;
    const double xi = density.Xi;
    const double c1Sq = s.C1 * s.C1;
    s.D2 = 4.0 * a0 * xi * c1Sq;
    const double k = s.D2 * xi * s.C1 / 3.0;
    s.D3 = (17.0 * a0 + density.S) * k;
    s.D4 = 0.5 * k * a0 * xi * (221.0 * a0 + 31.0 * density.S) * s.C1;
    s.T3 = s.D2 + 2.0 * c1Sq;
    s.T4 = 0.25 * (3.0 * s.D3 + s.C1 * (12.0 * s.D2 + 10.0 * c1Sq));
    s.T5 = 0.2 * (3.0 * s.D4 + 12.0 * s.C1 * s.D3 + 6.0 * s.D2 * s.D2 + 15.0 * c1Sq * (2.0 * s.D2 + c1Sq));
}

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
    const double moonNode = std::fmod(4.5236020 - 9.2422029e-4 * day, TwoPi);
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
        std::fmod(6.2565837 + 0.017201977 * day, TwoPi),
        std::fmod(4.7199672 + 0.22997150 * day - moonPerigee, TwoPi),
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
    const bool nearEquator = el.Inclination < NodeRateInclinationLimit || el.Inclination > Pi - NodeRateInclinationLimit;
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

// Lunar-solar periodics at time t added to the mean elements.
// Given:  d, t minutes from epoch; e, i, omega, Omega, M (rad) after the secular terms
// Writes: the same, perturbed; i may come out negative (the caller reflects it)
void AddLunarSolarPeriodics(const DeepSpaceTerms& d, double t, double& e, double& incl, double& perigee, double& node,
                            double& meanAnomaly)
{
    double pe = 0.0, pInc = 0.0, pL = 0.0, pGH = 0.0, pH = 0.0;
    for (int b = 0; b < 2; ++b) {
        const BodyPeriodics& p = d.Bodies[b];
        const double m = p.MeanAnomalyAtEpoch + Perturbers[b].MeanMotion * t;
        const double f = m + 2.0 * Perturbers[b].Eccentricity * std::sin(m);  // true anomaly to first order in e
        const double sinF = std::sin(f);
        const double f2 = 0.5 * sinF * sinF - 0.25;
        const double f3 = -0.5 * sinF * std::cos(f);
        pe = pe + (p.E2 * f2 + p.E3 * f3);
        pInc = pInc + (p.I2 * f2 + p.I3 * f3);
        pL = pL + (p.L2 * f2 + p.L3 * f3 + p.L4 * sinF);
        pGH = pGH + (p.GH2 * f2 + p.GH3 * f3 + p.GH4 * sinF);
        pH = pH + (p.H2 * f2 + p.H3 * f3);
    }
    incl = incl + pInc;
    e = e + pe;
    const double sinI = std::sin(incl);
    const double cosI = std::cos(incl);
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
    node = std::fmod(node, TwoPi);
    double longitude = meanAnomaly + perigee + cosI * node;
    const double dLongitude = pL + pGH - pInc * node * sinI;
    longitude = longitude + dLongitude;
    const double nodeBefore = node;
    node = std::atan2(alpha, beta);
    // fix: keep the node on the branch it had before the periodics.
    if (std::fabs(nodeBefore - node) > Pi) {
        if (node < nodeBefore)
            node = node + TwoPi;
        else
            node = node - TwoPi;
    }
    meanAnomaly = meanAnomaly + pL;
    perigee = longitude - meanAnomaly - cosI * node;
}

// ---------------------------------------------------------------------------
// Deep space: resonance with the tesseral harmonics.

// Earth's rotation rate relative to the mean equinox, rad/min.
constexpr double EarthRotation = 4.37526908801129966e-3;

// The integrator: fixed step (min) and half its square (min^2).
constexpr double ResonanceStep = 720.0;
constexpr double ResonanceHalfStepSquared = 259200.0;

// One-day resonance terms: delta_k sin(k (lambda - phase_k)), k = 1, 2, 3.
struct SynchronousTerm {
    double Multiple;  // k
    double Phase;     // rad
};
constexpr SynchronousTerm SynchronousTerms[3] = {
    {1.0, 0.13130908},
    {2.0, 2.8843198},
    {3.0, 0.37448087},
};

// Half-day resonance terms: D_lmpq sin(m omega + k lambda - G_lm), in the
// order of DeepSpaceTerms::HalfDay.
struct HalfDayTerm {
    double PerigeeMultiple;  // m
    double LambdaMultiple;   // k, 1 or 2
    double Phase;            // G_lm, rad
};
constexpr HalfDayTerm HalfDayTerms[10] = {
    {2.0, 1.0, 5.7686396},    // D2201
    {0.0, 1.0, 5.7686396},    // D2211
    {1.0, 1.0, 0.95240898},   // D3210
    {-1.0, 1.0, 0.95240898},  // D3222
    {2.0, 2.0, 1.8014998},    // D4410
    {0.0, 2.0, 1.8014998},    // D4422
    {1.0, 1.0, 1.0508330},    // D5220
    {-1.0, 1.0, 1.0508330},   // D5232
    {1.0, 2.0, 4.4108898},    // D5421
    {-1.0, 2.0, 4.4108898},   // D5433
};

// Eccentricity functions of the half-day terms: fits c0 + c1 e + c2 e^2 + c3 e^3.
struct EccentricityFit {
    double C0, C1, C2, C3;
};
double EvaluateFit(const EccentricityFit& fit, double e, double e2, double e3)
{
    return fit.C0 + fit.C1 * e + fit.C2 * e2 + fit.C3 * e3;
}
// G211, G310, G322, G410, G422 for e <= 0.65, then for e > 0.65.
constexpr EccentricityFit LowOrderFits[2][5] = {
    {{3.616, -13.2470, 16.2900, 0.0},
     {-19.302, 117.3900, -228.4190, 156.5910},
     {-18.9068, 109.7927, -214.6334, 146.5816},
     {-41.122, 242.6940, -471.0940, 313.9530},
     {-146.407, 841.8800, -1629.014, 1083.4350}},
    {{-72.099, 331.819, -508.738, 266.724},
     {-346.844, 1582.851, -2415.925, 1246.113},
     {-342.585, 1554.908, -2366.899, 1215.972},
     {-1052.797, 4758.686, -7193.992, 3651.957},
     {-3581.690, 16178.110, -24462.770, 12422.520}},
};
// G520 for e <= 0.65, 0.65 < e <= 0.715, e > 0.715.
constexpr EccentricityFit G520Fits[3] = {
    {-532.114, 3017.977, -5740.032, 3708.2760},
    {1464.74, -4664.75, 3763.64, 0.0},
    {-5149.66, 29936.92, -54087.36, 31324.56},
};
// G533, G521, G532 for e < 0.7, then for e >= 0.7.
constexpr EccentricityFit FifthOrderFits[2][3] = {
    {{-919.22770, 4988.6100, -9064.7700, 5542.21},
     {-822.71072, 4568.6173, -8491.4146, 5337.524},
     {-853.66600, 4690.2500, -8624.7700, 5341.4}},
    {{-37995.780, 161616.52, -229838.20, 109377.94},
     {-51752.104, 218913.95, -309468.16, 146349.42},
     {-40023.880, 170470.89, -242699.48, 115605.82}},
};

// Resonance class, amplitudes and the resonant longitude at epoch.
// Given:  el, s (near-earth secular rates), shape; d with the lunar-solar rates set
// Writes: d.Resonance, d.Synchronous or d.HalfDay, d.LambdaAtEpoch, d.LambdaRateOffset
// Check:  MOLNIYA 2-14 (catalog 8195, n = 2.0049 rev/day, e = 0.688) is half-day
//         resonant, ITALSAT 2 (24208, n = 1.0078) one-day (verification run).
void SetResonanceTerms(const EpochElements& el, const SecularTerms& s, const EpochShape& shape, DeepSpaceTerms& d)
{
    const double n0 = shape.N;
    const double e0 = shape.E;
    // One day: 0.8 to 1.2 rev/day; half a day: 1.893 to 2.118 rev/day at e >= 0.5.
    d.Resonance = 0;
    if (n0 < 0.0052359877 && n0 > 0.0034906585)
        d.Resonance = 1;
    if (n0 >= 8.26e-3 && n0 <= 9.24e-3 && e0 >= 0.5)
        d.Resonance = 2;
    if (d.Resonance == 0)
        return;

    const double theta = std::fmod(el.SiderealTime, TwoPi);
    const double aInv = std::pow(n0 / Ke(), TwoThirds);  // 1 / a, 1/earth radii
    const double cosI = shape.CosI;
    const double sinI = shape.SinI;
    if (d.Resonance == 1) {
        // Geopotential coefficients of the C22, C31, C33 terms.
        constexpr double Q22 = 1.7891679e-6, Q31 = 2.1460748e-6, Q33 = 2.2123015e-7;
        const double e2 = shape.E2;
        const double g200 = 1.0 + e2 * (-2.5 + 0.8125 * e2);
        const double g310 = 1.0 + 2.0 * e2;
        const double g300 = 1.0 + e2 * (-6.0 + 6.60937 * e2);
        const double f220 = 0.75 * (1.0 + cosI) * (1.0 + cosI);
        const double f311 = 0.9375 * sinI * sinI * (1.0 + 3.0 * cosI) - 0.75 * (1.0 + cosI);
        double f330 = 1.0 + cosI;
        f330 = 1.875 * f330 * f330 * f330;
        const double scale = 3.0 * n0 * n0 * aInv * aInv;  // 3 n^2 / a^2
        d.Synchronous[1] = 2.0 * scale * f220 * g200 * Q22;
        d.Synchronous[2] = 3.0 * scale * f330 * g300 * Q33 * aInv;
        d.Synchronous[0] = scale * f311 * g310 * Q31 * aInv;
        d.LambdaAtEpoch = std::fmod(el.MeanAnomaly + el.Node + el.Perigee - theta, TwoPi);
        d.LambdaRateOffset = s.MeanAnomalyRate + (s.PerigeeRate + s.NodeRate) - EarthRotation + d.MeanAnomalyRate +
            d.PerigeeRate + d.NodeRate - n0;
        return;
    }

    // Half day.
    const double e = e0;
    const double e2 = shape.E2;
    const double e3 = e * e2;
    const double cosI2 = cosI * cosI;
    const double g201 = -0.306 - (e - 0.64) * 0.440;
    const EccentricityFit* low = LowOrderFits[e <= 0.65 ? 0 : 1];
    const double g211 = EvaluateFit(low[0], e, e2, e3);
    const double g310 = EvaluateFit(low[1], e, e2, e3);
    const double g322 = EvaluateFit(low[2], e, e2, e3);
    const double g410 = EvaluateFit(low[3], e, e2, e3);
    const double g422 = EvaluateFit(low[4], e, e2, e3);
    const double g520 = EvaluateFit(G520Fits[e <= 0.65 ? 0 : (e > 0.715 ? 2 : 1)], e, e2, e3);
    const EccentricityFit* fifth = FifthOrderFits[e < 0.7 ? 0 : 1];
    const double g533 = EvaluateFit(fifth[0], e, e2, e3);
    const double g521 = EvaluateFit(fifth[1], e, e2, e3);
    const double g532 = EvaluateFit(fifth[2], e, e2, e3);

    // Inclination functions F_lmp.
    const double sinI2 = sinI * sinI;
    const double f220 = 0.75 * (1.0 + 2.0 * cosI + cosI2);
    const double f221 = 1.5 * sinI2;
    const double f321 = 1.875 * sinI * (1.0 - 2.0 * cosI - 3.0 * cosI2);
    const double f322 = -1.875 * sinI * (1.0 + 2.0 * cosI - 3.0 * cosI2);
    const double f441 = 35.0 * sinI2 * f220;
    const double f442 = 39.3750 * sinI2 * sinI2;
    const double f522 = 9.84375 * sinI *
        (sinI2 * (1.0 - 2.0 * cosI - 5.0 * cosI2) + 0.33333333 * (-2.0 + 4.0 * cosI + 6.0 * cosI2));
    const double f523 = sinI *
        (4.92187512 * sinI2 * (-2.0 - 4.0 * cosI + 10.0 * cosI2) + 6.56250012 * (1.0 + 2.0 * cosI - 3.0 * cosI2));
    const double f542 = 29.53125 * sinI * (2.0 - 8.0 * cosI + cosI2 * (-12.0 + 8.0 * cosI + 10.0 * cosI2));
    const double f543 = 29.53125 * sinI * (-2.0 - 8.0 * cosI + cosI2 * (12.0 + 8.0 * cosI - 10.0 * cosI2));

    // Geopotential coefficients sqrt(C^2 + S^2) of the resonant harmonics.
    constexpr double Root22 = 1.7891679e-6, Root32 = 3.7393792e-7, Root44 = 7.3636953e-9;
    constexpr double Root52 = 1.1428639e-7, Root54 = 2.1765803e-9;
    double scale = 3.0 * (n0 * n0) * (aInv * aInv);  // 3 n^2 / a^2, times 1/a per degree
    double amp = scale * Root22;
    d.HalfDay[0] = amp * f220 * g201;
    d.HalfDay[1] = amp * f221 * g211;
    scale = scale * aInv;
    amp = scale * Root32;
    d.HalfDay[2] = amp * f321 * g310;
    d.HalfDay[3] = amp * f322 * g322;
    scale = scale * aInv;
    amp = 2.0 * scale * Root44;
    d.HalfDay[4] = amp * f441 * g410;
    d.HalfDay[5] = amp * f442 * g422;
    scale = scale * aInv;
    amp = scale * Root52;
    d.HalfDay[6] = amp * f522 * g520;
    d.HalfDay[7] = amp * f523 * g532;
    amp = 2.0 * scale * Root54;
    d.HalfDay[8] = amp * f542 * g521;
    d.HalfDay[9] = amp * f543 * g533;
    d.LambdaAtEpoch = std::fmod(el.MeanAnomaly + el.Node + el.Node - theta - theta, TwoPi);
    d.LambdaRateOffset = s.MeanAnomalyRate + d.MeanAnomalyRate + 2.0 * (s.NodeRate + d.NodeRate - EarthRotation) - n0;
}

// The resonant longitude lambda (rad) and mean motion n (rad/min) at t.
struct ResonanceState {
    double Lambda;
    double MeanMotion;
};

// Integrates lambda and n from epoch toward t in fixed steps of 720 min
// (second-order Taylor steps), then a Taylor step over the remainder. Starts
// from epoch on every call, which gives the bits of a run that keeps the
// state between calls stepping away from epoch.
// Given:  el (M0 .. n0''), s.PerigeeRate, d (resonance terms), t minutes from epoch
ResonanceState IntegrateResonance(const EpochElements& el, const SecularTerms& s, const DeepSpaceTerms& d, double t)
{
    const double step = t > 0.0 ? ResonanceStep : -ResonanceStep;
    double stepTime = 0.0;  // minutes from epoch of the integrator's state
    double lambda = d.LambdaAtEpoch;
    double motion = el.MeanMotion;
    double lambdaDot = 0.0, motionDot = 0.0, motionDdot = 0.0;
    for (;;) {
        // Derivatives at the state: dlambda/dt, dn/dt and d2n/dt2.
        motionDot = 0.0;
        double cosSum = 0.0;
        if (d.Resonance == 1) {
            for (int k = 0; k < 3; ++k) {
                const SynchronousTerm& term = SynchronousTerms[k];
                const double argument = term.Multiple * (lambda - term.Phase);
                motionDot = motionDot + d.Synchronous[k] * std::sin(argument);
                cosSum = cosSum + term.Multiple * d.Synchronous[k] * std::cos(argument);
            }
        } else {
            const double omega = el.Perigee + s.PerigeeRate * stepTime;
            double firstOrder = 0.0, secondOrder = 0.0;  // cosine sums of the k = 1 and k = 2 terms
            for (int j = 0; j < 10; ++j) {
                const HalfDayTerm& term = HalfDayTerms[j];
                const double argument = (term.PerigeeMultiple * omega + term.LambdaMultiple * lambda) - term.Phase;
                motionDot = motionDot + d.HalfDay[j] * std::sin(argument);
                if (term.LambdaMultiple == 1.0)
                    firstOrder = firstOrder + d.HalfDay[j] * std::cos(argument);
                else
                    secondOrder = secondOrder + d.HalfDay[j] * std::cos(argument);
            }
            cosSum = firstOrder + 2.0 * secondOrder;
        }
        lambdaDot = motion + d.LambdaRateOffset;
        motionDdot = cosSum * lambdaDot;
        if (std::fabs(t - stepTime) < ResonanceStep)
            break;
        lambda = lambda + lambdaDot * step + motionDot * ResonanceHalfStepSquared;
        motion = motion + motionDot * step + motionDdot * ResonanceHalfStepSquared;
        stepTime = stepTime + step;
    }
    const double remainder = t - stepTime;
    ResonanceState state;
    state.MeanMotion = motion + motionDot * remainder + motionDdot * remainder * remainder * 0.5;
    state.Lambda = lambda + lambdaDot * remainder + motionDot * remainder * remainder * 0.5;
    return state;
}

// ---------------------------------------------------------------------------
// Osculating state.

// Mean elements at t after the secular and (deep space) lunar-solar
// periodic terms, as the long- and short-period J2/J3 terms take them.
struct PerturbedElements {
    double A;            // semi-major axis, earth radii
    double N;            // mean motion, rad/min
    double E;            // eccentricity
    double Inclination;  // rad
    double Perigee;      // rad
    double Node;         // rad
    double MeanAnomaly;  // rad
};

// Long-period (J3) and short-period (J2) terms, Kepler's equation, and the
// state vector in TEME.
// Given:  p perturbed mean elements; longL, longY the J3 factors for p's
//         inclination; con41, x1mth2, x7thm1 the inclination functions
// Returns position km, velocity km/s, or error 4 (p < 0) or 6 (r < 1 earth radius)
StateVector OsculatingState(const PerturbedElements& p, double longL, double longY, double con41, double x1mth2,
                            double x7thm1)
{
    const double ke = Ke();
    StateVector out;
    const double sinI = std::sin(p.Inclination);
    const double cosI = std::cos(p.Inclination);

    // Long-period terms in the equinoctial-like a_xN, a_yN and L.
    const double axN = p.E * std::cos(p.Perigee);
    double k = 1.0 / (p.A * (1.0 - p.E * p.E));
    const double ayN = p.E * std::sin(p.Perigee) + k * longY;
    const double longitude = p.MeanAnomaly + p.Perigee + p.Node + k * longL * axN;

    // Kepler's equation for E + omega: at most ten Newton steps, each at most 0.95 rad.
    const double u = std::fmod(longitude - p.Node, TwoPi);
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

}  // namespace

const char* Sgp4ErrorText(int code)
{
    switch (code) {
    case NoError:
        return "no error";
    case MeanEccentricityOutOfRange:
        return "mean eccentricity out of range (< 0 or >= 1)";
    case MeanMotionNegative:
        return "mean motion not positive";
    case PerturbedEccentricityOutOfRange:
        return "perturbed eccentricity out of range (< 0 or > 1)";
    case SemiLatusRectumNegative:
        return "semi-latus rectum negative";
    case 5:
        return "epoch elements sub-orbital";
    case SatelliteDecayed:
        return "satellite decayed (radius below one earth radius)";
    default:
        return "unknown error code";
    }
}

Sgp4Propagator::Sgp4Propagator(const ElementSet& set)
{
    const double degree = Pi / 180.0;
    const double revPerDayPerRadPerMin = MinutesPerDay / TwoPi;

    EpochElements& el = Epoch_;
    el.Eccentricity = set.Eccentricity;
    el.Inclination = set.Inclination * degree;
    el.Node = set.RightAscension * degree;
    el.Perigee = set.ArgumentOfPerigee * degree;
    el.MeanAnomaly = set.MeanAnomaly * degree;
    el.BStar = set.BStar;
    const double kozaiMotion = set.MeanMotion / revPerDayPerRadPerMin;  // rad/min

    // fix: the epoch as the published method takes it: the two parts added
    // into one Julian Day (a double, resolution 4.7e-10 d = 40 us), days from
    // 1950 Jan 0.0 from that, and the sidereal time from that again. SDP4's
    // sidereal time and lunar-solar arguments carry these roundings into the
    // positions at the 1e-6 km level (highly eccentric deep-space orbits).
    const SplitJulianDay jd = EpochJulianDay(set);
    el.Days1950 = (jd.Day + jd.Fraction) - JulianDay1950;
    el.SiderealTime = MeanSiderealTime(el.Days1950 + JulianDay1950);

    // Guards before any root or power of a negative number.
    if (!(el.Eccentricity >= 0.0 && el.Eccentricity < 1.0)) {
        InitError_ = MeanEccentricityOutOfRange;
        return;
    }
    if (!(kozaiMotion > 0.0)) {
        InitError_ = MeanMotionNegative;
        return;
    }

    EpochShape shape;
    shape.E = el.Eccentricity;
    shape.E2 = shape.E * shape.E;
    shape.Beta2 = 1.0 - shape.E2;
    shape.Beta = std::sqrt(shape.Beta2);
    shape.CosI = std::cos(el.Inclination);
    shape.CosI2 = shape.CosI * shape.CosI;
    shape.SinI = std::sin(el.Inclination);
    el.MeanMotion = BrouwerMeanMotion(kozaiMotion, shape);
    shape.N = el.MeanMotion;
    shape.A = std::pow(Ke() / shape.N, TwoThirds);

    DensityModel density;
    Secular_ = NearEarthTerms(el, shape, density);

    // Deep space: periods of 225 minutes and longer.
    if (TwoPi / shape.N >= 225.0) {
        DeepSpace_ = true;
        Secular_.Simplified = true;
        SetLunarSolarTerms(el, shape, Deep_);
        SetResonanceTerms(el, Secular_, shape, Deep_);
    }
    if (!Secular_.Simplified)
        SetDragPolynomials(Secular_, shape, density);

    // An error already at epoch makes the set unusable.
    InitError_ = Evaluate(0.0).Error;
}

int Sgp4Propagator::InitError() const { return InitError_; }

bool Sgp4Propagator::IsDeepSpace() const { return DeepSpace_; }

StateVector Sgp4Propagator::Propagate(double minutesSinceEpoch) const
{
    if (InitError_ != NoError) {
        StateVector failed;
        failed.Error = InitError_;
        return failed;
    }
    return Evaluate(minutesSinceEpoch);
}

StateVector Sgp4Propagator::Evaluate(double t) const
{
    const double ke = Ke();
    const EpochElements& el = Epoch_;
    const SecularTerms& s = Secular_;
    StateVector out;

    // Secular gravity and drag.
    const double meanAnomalyDf = el.MeanAnomaly + s.MeanAnomalyRate * t;
    const double perigeeDf = el.Perigee + s.PerigeeRate * t;
    const double nodeDf = el.Node + s.NodeRate * t;
    double perigee = perigeeDf;
    double meanAnomaly = meanAnomalyDf;
    const double t2 = t * t;
    double node = nodeDf + s.NodeDragRate * t2;
    double axisFactor = 1.0 - s.C1 * t;       // (a / a0)^(1/2) under drag
    double eccDrag = el.BStar * s.C4 * t;     // decrease of e under drag
    double longitudeDrag = s.T2 * t2;         // increase of L under drag, in units of n0
    if (!s.Simplified) {
        const double perigeeShift = s.PerigeeDragFactor * t;
        const double root = 1.0 + s.Eta * std::cos(meanAnomalyDf);
        const double anomalyShift = s.AnomalyDragFactor * (root * root * root - s.Delta0);
        const double shift = perigeeShift + anomalyShift;
        meanAnomaly = meanAnomalyDf + shift;
        perigee = perigeeDf - shift;
        const double t3 = t2 * t;
        const double t4 = t3 * t;
        axisFactor = axisFactor - s.D2 * t2 - s.D3 * t3 - s.D4 * t4;
        eccDrag = eccDrag + el.BStar * s.C5 * (std::sin(meanAnomaly) - s.SinM0);
        longitudeDrag = longitudeDrag + s.T3 * t3 + t4 * (s.T4 + t * s.T5);
    }

    double n = el.MeanMotion;
    double e = el.Eccentricity;
    double incl = el.Inclination;
    if (DeepSpace_) {
        // Lunar-solar secular terms, then the resonance.
        const DeepSpaceTerms& d = Deep_;
        e = e + d.EccentricityRate * t;
        incl = incl + d.InclinationRate * t;
        perigee = perigee + d.PerigeeRate * t;
        node = node + d.NodeRate * t;
        meanAnomaly = meanAnomaly + d.MeanAnomalyRate * t;
        if (d.Resonance != 0) {
            const double theta = std::fmod(el.SiderealTime + t * EarthRotation, TwoPi);  // GMST at t
            const ResonanceState state = IntegrateResonance(el, s, d, t);
            if (d.Resonance == 1)
                meanAnomaly = state.Lambda - node - perigee + theta;
            else
                meanAnomaly = state.Lambda - 2.0 * node + 2.0 * theta;
            // n0 plus the resonant change, as the published grouping rounds it.
            n = el.MeanMotion + (state.MeanMotion - el.MeanMotion);
        }
    }

    if (n <= 0.0) {
        out.Error = MeanMotionNegative;
        return out;
    }
    PerturbedElements p;
    p.A = std::pow(ke / n, TwoThirds) * axisFactor * axisFactor;
    p.N = ke / std::pow(p.A, 1.5);
    e = e - eccDrag;
    // fix: tolerance of the eccentricity test, so that drag round-off near
    // e = 0 is no error.
    if (e >= 1.0 || e < -0.001) {
        out.Error = MeanEccentricityOutOfRange;
        return out;
    }
    // fix: floor of e against a division by zero.
    if (e < 1.0e-6)
        e = 1.0e-6;
    meanAnomaly = meanAnomaly + el.MeanMotion * longitudeDrag;
    double meanLongitude = meanAnomaly + perigee + node;
    node = std::fmod(node, TwoPi);
    perigee = std::fmod(perigee, TwoPi);
    meanLongitude = std::fmod(meanLongitude, TwoPi);
    meanAnomaly = std::fmod(meanLongitude - perigee - node, TwoPi);

    p.E = e;
    p.Inclination = incl;
    p.Perigee = perigee;
    p.Node = node;
    p.MeanAnomaly = meanAnomaly;
    if (!DeepSpace_)
        return OsculatingState(p, s.LongPeriodL, s.LongPeriodY, s.Con41, s.X1mth2, s.X7thm1);

    AddLunarSolarPeriodics(Deep_, t, p.E, p.Inclination, p.Perigee, p.Node, p.MeanAnomaly);
    // fix: a negative inclination is reflected.
    if (p.Inclination < 0.0) {
        p.Inclination = -p.Inclination;
        p.Node = p.Node + Pi;
        p.Perigee = p.Perigee - Pi;
    }
    if (p.E < 0.0 || p.E > 1.0) {
        out.Error = PerturbedEccentricityOutOfRange;
        return out;
    }
    // The J3 factors and inclination functions for the perturbed inclination.
    const double sinI = std::sin(p.Inclination);
    const double cosI = std::cos(p.Inclination);
    const LongPeriodFactors longPeriod = LongPeriod(sinI, cosI);
    const double cosI2 = cosI * cosI;
    return OsculatingState(p, longPeriod.L, longPeriod.Y, 3.0 * cosI2 - 1.0, 1.0 - cosI2, 7.0 * cosI2 - 1.0);
}

}  // namespace sgp4
