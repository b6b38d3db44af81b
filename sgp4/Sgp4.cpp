// SGP4/SDP4 from Spacetrack Report No. 3 (Hoots & Roehrich 1980) with the
// corrections of AIAA 2006-6753 ("Revisiting Spacetrack Report #3", Vallado,
// Crawford, Hujsak, Kelso): WGS-72 constants, improved operation mode (GMST
// from the IAU 1982 expression, no AFSPC angle wrapping in the Lyddane
// branch), zero epoch offsets of the lunar-solar periodics, the resonance
// integrator restarted from epoch on every call.
//
// Units inside: distances in earth radii (WGS-72), time in minutes, angles in
// rad; elements referred to TEME of epoch. Output converted to km and km/s.
//
// The published corrections are tagged "fix:" at their lines so that one grep
// finds them all.

#include "Sgp4.h"

#include <cmath>

namespace sgp4 {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;
constexpr double TwoThirds = 2.0 / 3.0;
constexpr double MinutesPerDay = 1440.0;

// WGS-72 (the constants of the element-set standard).
constexpr double EarthRadiusKm = 6378.135;     // km
constexpr double EarthMu = 398600.8;           // km^3/s^2
constexpr double J2 = 0.001082616;
constexpr double J3 = -0.00000253881;
constexpr double J4 = -0.00000165597;
constexpr double J3OverJ2 = J3 / J2;

// sqrt(mu) in earth radii^1.5 per minute.
double Ke() { return 60.0 / std::sqrt(EarthRadiusKm * EarthRadiusKm * EarthRadiusKm / EarthMu); }

// Julian Day of 1950 Jan 0.0 UTC, the origin of the deep-space epoch.
constexpr double JulianDay1950 = 2433281.5;

// Guard of the long-period coefficient 1 / (1 + cos i) at i = 180 deg.
constexpr double RetrogradeGuard = 1.5e-12;

// Greenwich mean sidereal time (IAU 1982, UT1 taken as UTC), rad in [0, 2pi).
// Given: Days2000 = JD(UT1) - 2451545.0. Check: JD 2451545.0 gives
// 67310.54841 s = 4.894961213 rad.
double MeanSiderealTime(double days2000)
{
    const double t = days2000 / 36525.0;
    double seconds = -6.2e-6 * t * t * t + 0.093104 * t * t + (876600.0 * 3600.0 + 8640184.812866) * t + 67310.54841;
    double theta = std::fmod(seconds * (Pi / 180.0) / 240.0, TwoPi);
    if (theta < 0.0)
        theta += TwoPi;
    return theta;
}

// ---------------------------------------------------------------------------
// Lunar-solar geometry (the common deep-space quantities).

// The two perturbing bodies: mean motion (rad/min), orbital eccentricity and
// the coefficient C1 of their tidal potential (rad/min, per unit n).
struct Perturber {
    double MeanMotion;    // zn, rad/min
    double Eccentricity;  // ze
    double Strength;      // C1
};
constexpr Perturber Perturbers[2] = {
    {1.19459e-5, 0.01675, 2.9864797e-6},     // Sun
    {1.5835218e-4, 0.05490, 4.7968065e-7},   // Moon
};

// The orientation-dependent factors of one body's potential on the
// satellite's orbit (the s1..s7 and z1..z33 of the report).
struct PerturberFactors {
    double S1, S2, S3, S4, S5, S6, S7;
    double Z1, Z2, Z3, Z11, Z12, Z13, Z21, Z22, Z23, Z31, Z32, Z33;
};

// The body's orbit plane seen from the satellite's: cos/sin of its argument
// of "perigee" g, inclination i and node h relative to the satellite's node.
struct BodyOrientation {
    double CosG, SinG, CosI, SinI, CosH, SinH;
};

// Orbit of the satellite that the factors depend on.
struct OrbitShape {
    double Eccentricity;      // e
    double EccSquared;        // e^2
    double Beta2;             // 1 - e^2
    double Beta;              // sqrt(1 - e^2)
    double CosI, SinI;        // satellite inclination
    double CosW, SinW;        // satellite argument of perigee
    double InvMeanMotion;     // 1 / n, min/rad
};

PerturberFactors Factors(const BodyOrientation& b, const OrbitShape& o, double strength)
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

    const double e2 = o.EccSquared;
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
    f.S1 = -15.0 * o.Eccentricity * f.S4;
    f.S5 = x1 * x3 + x2 * x4;
    f.S6 = x2 * x3 + x1 * x4;
    f.S7 = x2 * x4 - x1 * x3;
    return f;
}

// Mean-anomaly offset of the harmonic in L, gh: (-21 - 9 e^2) for L.
// Periodic amplitudes of one body from its factors.
void SetPeriodics(const PerturberFactors& f, double eccSquared, double bodyEcc, double& e2, double& e3, double& i2,
                  double& i3, double& l2, double& l3, double& l4, double& gh2, double& gh3, double& gh4, double& h2,
                  double& h3)
{
    e2 = 2.0 * f.S1 * f.S6;
    e3 = 2.0 * f.S1 * f.S7;
    i2 = 2.0 * f.S2 * f.Z12;
    i3 = 2.0 * f.S2 * (f.Z13 - f.Z11);
    l2 = -2.0 * f.S3 * f.Z2;
    l3 = -2.0 * f.S3 * (f.Z3 - f.Z1);
    l4 = -2.0 * f.S3 * (-21.0 - 9.0 * eccSquared) * bodyEcc;
    gh2 = 2.0 * f.S4 * f.Z32;
    gh3 = 2.0 * f.S4 * (f.Z33 - f.Z31);
    gh4 = -18.0 * f.S4 * bodyEcc;
    h2 = -2.0 * f.S2 * f.Z22;
    h3 = -2.0 * f.S2 * (f.Z23 - f.Z21);
}

// Secular rates one body causes (rad/min, 1/min for e): e, i, M, gh
// (omega + Omega cos i) and h (Omega sin i).
struct BodyRates {
    double E, I, M, GH, H;
};
BodyRates SecularRates(const PerturberFactors& f, double zn, double eccSquared)
{
    BodyRates r;
    r.E = f.S1 * zn * f.S5;
    r.I = f.S2 * zn * (f.Z11 + f.Z13);
    r.M = -zn * f.S3 * (f.Z1 + f.Z3 - 14.0 - 6.0 * eccSquared);
    r.GH = f.S4 * zn * (f.Z31 + f.Z33 - 6.0);
    r.H = -zn * f.S2 * (f.Z21 + f.Z23);
    return r;
}

// ---------------------------------------------------------------------------
// Resonance tables.

// Earth's sidereal rotation rate, rad/min.
constexpr double EarthRotation = 4.37526908801129966e-3;

// Integrator: fixed step (min) and half its square (min^2).
constexpr double ResonanceStep = 720.0;
constexpr double ResonanceHalfStepSquared = 259200.0;

// One-day resonance: sin(k (lambda - phase)) with amplitude Del_k.
struct SynchronousTerm {
    double Multiple;  // k
    double Phase;     // rad
};
constexpr SynchronousTerm SynchronousTerms[3] = {
    {1.0, 0.13130908},
    {2.0, 2.8843198},
    {3.0, 0.37448087},
};

// Half-day resonance: sin(m omega + k lambda - phase) with amplitude D_lmpq
// (the Dxxxx in the order of DeepSpaceTerms::D).
struct HalfDayTerm {
    double PerigeeMultiple;  // m
    double LambdaMultiple;   // k (1 or 2)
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

// Low-inclination limit of the node terms (3 deg): below it (and above
// 177 deg) the h rate is set to zero.
constexpr double NodeRateInclinationLimit = 5.2359877e-2;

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
    const double ke = Ke();
    const double degree = Pi / 180.0;
    const double radPerMinPerRevPerDay = MinutesPerDay / TwoPi;  // (rev/day) / (rad/min)

    EpochElements& el = Epoch_;
    el.Eccentricity = set.Eccentricity;
    el.Inclination = set.Inclination * degree;
    el.Node = set.RightAscension * degree;
    el.Perigee = set.ArgumentOfPerigee * degree;
    el.MeanAnomaly = set.MeanAnomaly * degree;
    el.BStar = set.BStar;
    const double kozaiMotion = set.MeanMotion / radPerMinPerRevPerDay;  // rad/min

    // fix: the epoch as the published method takes it: the two parts added
    // into one Julian Day (a double, resolution 4.7e-10 d = 40 us), days from
    // 1950 Jan 0.0 from that, and the sidereal time from that again. SDP4's
    // sidereal time and lunar-solar arguments depend on these roundings at
    // the 1e-6 km level (highly eccentric deep-space orbits near perigee).
    const SplitJulianDay jd = EpochJulianDay(set);
    el.Days1950 = (jd.Day + jd.Fraction) - JulianDay1950;
    el.SiderealTime = MeanSiderealTime((el.Days1950 + JulianDay1950) - 2451545.0);

    // Guards before any root or power of a negative number.
    if (!(el.Eccentricity >= 0.0 && el.Eccentricity < 1.0)) {
        InitError_ = MeanEccentricityOutOfRange;
        return;
    }
    if (!(kozaiMotion > 0.0)) {
        InitError_ = MeanMotionNegative;
        return;
    }

    // Recover the Brouwer mean motion and semi-major axis from the Kozai mean motion.
    const double e0 = el.Eccentricity;
    const double eccSq = e0 * e0;
    const double beta0Sq = 1.0 - eccSq;            // 1 - e0^2
    const double beta0 = std::sqrt(beta0Sq);
    const double cosI0 = std::cos(el.Inclination);
    const double cosI0Sq = cosI0 * cosI0;
    const double a1 = std::pow(ke / kozaiMotion, TwoThirds);
    const double d1 = 0.75 * J2 * (3.0 * cosI0Sq - 1.0) / (beta0 * beta0Sq);
    double delta = d1 / (a1 * a1);
    const double aDelta = a1 * (1.0 - delta * delta - delta * (1.0 / 3.0 + 134.0 * delta * delta / 81.0));
    delta = d1 / (aDelta * aDelta);
    el.MeanMotion = kozaiMotion / (1.0 + delta);
    const double n0 = el.MeanMotion;

    const double a0 = std::pow(ke / n0, TwoThirds);   // earth radii
    const double sinI0 = std::sin(el.Inclination);
    const double p0 = a0 * beta0Sq;                    // semi-latus rectum, earth radii
    const double con42 = 1.0 - 5.0 * cosI0Sq;
    SecularTerms& s = Secular_;
    s.Con41 = -con42 - cosI0Sq - cosI0Sq;
    const double p0Sq = p0 * p0;
    const double perigeeRadius = a0 * (1.0 - e0);      // earth radii

    // Density function parameters s and (q0 - s)^4 (earth radii): the
    // standard 78 km and 120 km, lowered for perigees below 156 km.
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
    s.Eta = a0 * e0 * xi;
    const double eta = s.Eta;
    const double etaSq = eta * eta;
    const double eEta = e0 * eta;
    const double psiSq = std::fabs(1.0 - etaSq);
    const double coef = qMinusS4 * std::pow(xi, 4.0);
    const double coef1 = coef / std::pow(psiSq, 3.5);
    const double c2 = coef1 * n0 *
        (a0 * (1.0 + 1.5 * etaSq + eEta * (4.0 + etaSq)) +
         0.375 * J2 * xi / psiSq * s.Con41 * (8.0 + 3.0 * etaSq * (8.0 + etaSq)));
    s.C1 = el.BStar * c2;
    double c3 = 0.0;
    if (e0 > 1.0e-4)
        c3 = -2.0 * coef * xi * J3OverJ2 * n0 * sinI0 / e0;
    s.X1mth2 = 1.0 - cosI0Sq;
    s.C4 = 2.0 * n0 * coef1 * a0 * beta0Sq *
        (eta * (2.0 + 0.5 * etaSq) + e0 * (0.5 + 2.0 * etaSq) -
         J2 * xi / (a0 * psiSq) *
             (-3.0 * s.Con41 * (1.0 - 2.0 * eEta + etaSq * (1.5 - 0.5 * eEta)) +
              0.75 * s.X1mth2 * (2.0 * etaSq - eEta * (1.0 + etaSq)) * std::cos(2.0 * el.Perigee)));
    s.C5 = 2.0 * coef1 * a0 * beta0Sq * (1.0 + 2.75 * (etaSq + eEta) + eEta * etaSq);

    // Secular gravity rates (J2 to second order, J4).
    const double cosI0P4 = cosI0Sq * cosI0Sq;
    const double k1 = 1.5 * J2 * invP0Sq * n0;
    const double k2 = 0.5 * k1 * J2 * invP0Sq;
    const double k4 = -0.46875 * J4 * invP0Sq * invP0Sq * n0;
    s.MeanAnomalyRate = n0 + 0.5 * k1 * beta0 * s.Con41 + 0.0625 * k2 * beta0 * (13.0 - 78.0 * cosI0Sq + 137.0 * cosI0P4);
    s.PerigeeRate = -0.5 * k1 * con42 + 0.0625 * k2 * (7.0 - 114.0 * cosI0Sq + 395.0 * cosI0P4) +
        k4 * (3.0 - 36.0 * cosI0Sq + 49.0 * cosI0P4);
    const double nodeRateJ2 = -k1 * cosI0;
    s.NodeRate = nodeRateJ2 + (0.5 * k2 * (4.0 - 19.0 * cosI0Sq) + 2.0 * k4 * (3.0 - 7.0 * cosI0Sq)) * cosI0;
    const double perigeeLongitudeRate = s.PerigeeRate + s.NodeRate;
    s.PerigeeDragFactor = el.BStar * c3 * std::cos(el.Perigee);
    s.AnomalyDragFactor = 0.0;
    if (e0 > 1.0e-4)
        s.AnomalyDragFactor = -TwoThirds * coef * el.BStar / eEta;
    s.NodeDragRate = 3.5 * beta0Sq * nodeRateJ2 * s.C1;
    s.T2 = 1.5 * s.C1;
    // fix: the 1 / (1 + cos i) factor is guarded at i = 180 deg.
    if (std::fabs(cosI0 + 1.0) > RetrogradeGuard)
        s.LongPeriodL = -0.25 * J3OverJ2 * sinI0 * (3.0 + 5.0 * cosI0) / (1.0 + cosI0);
    else
        s.LongPeriodL = -0.25 * J3OverJ2 * sinI0 * (3.0 + 5.0 * cosI0) / RetrogradeGuard;
    s.LongPeriodY = -0.5 * J3OverJ2 * sinI0;
    const double delta0Root = 1.0 + eta * std::cos(el.MeanAnomaly);
    s.Delta0 = delta0Root * delta0Root * delta0Root;
    s.SinM0 = std::sin(el.MeanAnomaly);
    s.X7thm1 = 7.0 * cosI0Sq - 1.0;

    // Deep space: periods of 225 minutes and longer.
    if (TwoPi / n0 >= 225.0) {
        DeepSpace_ = true;
        s.Simplified = true;
        DeepSpaceTerms& d = Deep_;

        // Lunar and solar geometry at epoch.
        const double day = el.Days1950 + 18261.5;  // days from 1900 Jan 0.5
        const double moonNode = std::fmod(4.5236020 - 9.2422029e-4 * day, TwoPi);
        const double sinMoonNode = std::sin(moonNode);
        const double cosMoonNode = std::cos(moonNode);
        const double cosMoonIncl = 0.91375164 - 0.03568096 * cosMoonNode;  // to the equator
        const double sinMoonIncl = std::sqrt(1.0 - cosMoonIncl * cosMoonIncl);
        const double sinMoonH = 0.089683511 * sinMoonNode / sinMoonIncl;
        const double cosMoonH = std::sqrt(1.0 - sinMoonH * sinMoonH);
        const double moonPerigeeLon = 5.8351514 + 0.0019443680 * day;  // Gamma
        double zx = 0.39785416 * sinMoonNode / sinMoonIncl;
        const double zy = cosMoonH * cosMoonNode + 0.91744867 * sinMoonH * sinMoonNode;
        zx = std::atan2(zx, zy);
        zx = moonPerigeeLon + zx - moonNode;
        const double cosMoonG = std::cos(zx);
        const double sinMoonG = std::sin(zx);

        const double sinNode = std::sin(el.Node);
        const double cosNode = std::cos(el.Node);
        OrbitShape orbit;
        orbit.Eccentricity = e0;
        orbit.EccSquared = eccSq;
        orbit.Beta2 = 1.0 - eccSq;
        orbit.Beta = std::sqrt(orbit.Beta2);
        orbit.CosI = cosI0;
        orbit.SinI = sinI0;
        orbit.CosW = std::cos(el.Perigee);
        orbit.SinW = std::sin(el.Perigee);
        orbit.InvMeanMotion = 1.0 / n0;

        // The Sun's orbit: ecliptic at 23.44 deg, perigee angle fixed.
        const BodyOrientation sun = {0.1945905, -0.98088458, 0.91744867, 0.39785416, cosNode, sinNode};
        const BodyOrientation moon = {cosMoonG, sinMoonG, cosMoonIncl, sinMoonIncl,
                                      cosMoonH * cosNode + sinMoonH * sinNode, sinNode * cosMoonH - cosNode * sinMoonH};
        const BodyOrientation orientations[2] = {sun, moon};
        d.Bodies[0].MeanAnomalyAtEpoch = std::fmod(6.2565837 + 0.017201977 * day, TwoPi);
        d.Bodies[1].MeanAnomalyAtEpoch = std::fmod(4.7199672 + 0.22997150 * day - moonPerigeeLon, TwoPi);

        BodyRates rates[2];
        for (int b = 0; b < 2; ++b) {
            const PerturberFactors f = Factors(orientations[b], orbit, Perturbers[b].Strength);
            BodyPeriodics& p = d.Bodies[b];
            SetPeriodics(f, eccSq, Perturbers[b].Eccentricity, p.E2, p.E3, p.I2, p.I3, p.L2, p.L3, p.L4, p.GH2,
                         p.GH3, p.GH4, p.H2, p.H3);
            rates[b] = SecularRates(f, Perturbers[b].MeanMotion, eccSq);
        }

        // Combine the two bodies' rates into the element rates; the node
        // rate vanishes near the equator (3 deg) where h is ill defined.
        const bool nearEquator =
            el.Inclination < NodeRateInclinationLimit || el.Inclination > Pi - NodeRateInclinationLimit;
        double sunH = rates[0].H;
        if (nearEquator)
            sunH = 0.0;
        if (sinI0 != 0.0)
            sunH = sunH / sinI0;
        const double sunPerigee = rates[0].GH - cosI0 * sunH;
        d.EccentricityRate = rates[0].E + rates[1].E;
        d.InclinationRate = rates[0].I + rates[1].I;
        d.MeanAnomalyRate = rates[0].M + rates[1].M;
        double moonH = rates[1].H;
        if (nearEquator)
            moonH = 0.0;
        d.PerigeeRate = sunPerigee + rates[1].GH;
        d.NodeRate = sunH;
        if (sinI0 != 0.0) {
            d.PerigeeRate = d.PerigeeRate - cosI0 / sinI0 * moonH;
            d.NodeRate = d.NodeRate + moonH / sinI0;
        }

        // Resonance: one day (0.8 to 1.2 rev/day) or half day (1.893 to
        // 2.118 rev/day with e >= 0.5).
        if (n0 < 0.0052359877 && n0 > 0.0034906585)
            d.Resonance = 1;
        if (n0 >= 8.26e-3 && n0 <= 9.24e-3 && e0 >= 0.5)
            d.Resonance = 2;
        const double theta = std::fmod(el.SiderealTime, TwoPi);
        if (d.Resonance != 0) {
            const double aOverN = std::pow(n0 / ke, TwoThirds);  // 1 / a0, 1/earth radii
            if (d.Resonance == 2) {
                const double e = e0;
                const double e2 = eccSq;
                const double e3 = e * e2;
                const double cosISq = cosI0 * cosI0;
                // Eccentricity functions G_lmpq (polynomial fits in e).
                const double g201 = -0.306 - (e - 0.64) * 0.440;
                double g211, g310, g322, g410, g422, g520, g521, g532, g533;
                if (e <= 0.65) {
                    g211 = 3.616 - 13.2470 * e + 16.2900 * e2;
                    g310 = -19.302 + 117.3900 * e - 228.4190 * e2 + 156.5910 * e3;
                    g322 = -18.9068 + 109.7927 * e - 214.6334 * e2 + 146.5816 * e3;
                    g410 = -41.122 + 242.6940 * e - 471.0940 * e2 + 313.9530 * e3;
                    g422 = -146.407 + 841.8800 * e - 1629.014 * e2 + 1083.4350 * e3;
                    g520 = -532.114 + 3017.977 * e - 5740.032 * e2 + 3708.2760 * e3;
                } else {
                    g211 = -72.099 + 331.819 * e - 508.738 * e2 + 266.724 * e3;
                    g310 = -346.844 + 1582.851 * e - 2415.925 * e2 + 1246.113 * e3;
                    g322 = -342.585 + 1554.908 * e - 2366.899 * e2 + 1215.972 * e3;
                    g410 = -1052.797 + 4758.686 * e - 7193.992 * e2 + 3651.957 * e3;
                    g422 = -3581.690 + 16178.110 * e - 24462.770 * e2 + 12422.520 * e3;
                    if (e > 0.715)
                        g520 = -5149.66 + 29936.92 * e - 54087.36 * e2 + 31324.56 * e3;
                    else
                        g520 = 1464.74 - 4664.75 * e + 3763.64 * e2;
                }
                if (e < 0.7) {
                    g533 = -919.22770 + 4988.6100 * e - 9064.7700 * e2 + 5542.21 * e3;
                    g521 = -822.71072 + 4568.6173 * e - 8491.4146 * e2 + 5337.524 * e3;
                    g532 = -853.66600 + 4690.2500 * e - 8624.7700 * e2 + 5341.4 * e3;
                } else {
                    g533 = -37995.780 + 161616.52 * e - 229838.20 * e2 + 109377.94 * e3;
                    g521 = -51752.104 + 218913.95 * e - 309468.16 * e2 + 146349.42 * e3;
                    g532 = -40023.880 + 170470.89 * e - 242699.48 * e2 + 115605.82 * e3;
                }
                // Inclination functions F_lmp.
                const double sinISq = sinI0 * sinI0;
                const double f220 = 0.75 * (1.0 + 2.0 * cosI0 + cosISq);
                const double f221 = 1.5 * sinISq;
                const double f321 = 1.875 * sinI0 * (1.0 - 2.0 * cosI0 - 3.0 * cosISq);
                const double f322 = -1.875 * sinI0 * (1.0 + 2.0 * cosI0 - 3.0 * cosISq);
                const double f441 = 35.0 * sinISq * f220;
                const double f442 = 39.3750 * sinISq * sinISq;
                const double f522 = 9.84375 * sinI0 *
                    (sinISq * (1.0 - 2.0 * cosI0 - 5.0 * cosISq) + 0.33333333 * (-2.0 + 4.0 * cosI0 + 6.0 * cosISq));
                const double f523 = sinI0 *
                    (4.92187512 * sinISq * (-2.0 - 4.0 * cosI0 + 10.0 * cosISq) +
                     6.56250012 * (1.0 + 2.0 * cosI0 - 3.0 * cosISq));
                const double f542 = 29.53125 * sinI0 * (2.0 - 8.0 * cosI0 + cosISq * (-12.0 + 8.0 * cosI0 + 10.0 * cosISq));
                const double f543 = 29.53125 * sinI0 * (-2.0 - 8.0 * cosI0 + cosISq * (12.0 + 8.0 * cosI0 - 10.0 * cosISq));
                // Geopotential coefficients sqrt(C^2 + S^2) of the resonant harmonics.
                constexpr double Root22 = 1.7891679e-6, Root32 = 3.7393792e-7, Root44 = 7.3636953e-9;
                constexpr double Root52 = 1.1428639e-7, Root54 = 2.1765803e-9;
                double scale = 3.0 * (n0 * n0) * (aOverN * aOverN);  // 3 n^2 / a^2
                double amp = scale * Root22;
                d.D[0] = amp * f220 * g201;
                d.D[1] = amp * f221 * g211;
                scale = scale * aOverN;
                amp = scale * Root32;
                d.D[2] = amp * f321 * g310;
                d.D[3] = amp * f322 * g322;
                scale = scale * aOverN;
                amp = 2.0 * scale * Root44;
                d.D[4] = amp * f441 * g410;
                d.D[5] = amp * f442 * g422;
                scale = scale * aOverN;
                amp = scale * Root52;
                d.D[6] = amp * f522 * g520;
                d.D[7] = amp * f523 * g532;
                amp = 2.0 * scale * Root54;
                d.D[8] = amp * f542 * g521;
                d.D[9] = amp * f543 * g533;
                d.LambdaAtEpoch = std::fmod(el.MeanAnomaly + el.Node + el.Node - theta - theta, TwoPi);
                d.LambdaRateOffset =
                    s.MeanAnomalyRate + d.MeanAnomalyRate + 2.0 * (s.NodeRate + d.NodeRate - EarthRotation) - n0;
            } else {
                // One day: C22, C31, C33 of the geopotential (Q22, Q31, Q33).
                constexpr double Q22 = 1.7891679e-6, Q31 = 2.1460748e-6, Q33 = 2.2123015e-7;
                const double g200 = 1.0 + eccSq * (-2.5 + 0.8125 * eccSq);
                const double g310 = 1.0 + 2.0 * eccSq;
                const double g300 = 1.0 + eccSq * (-6.0 + 6.60937 * eccSq);
                const double f220 = 0.75 * (1.0 + cosI0) * (1.0 + cosI0);
                const double f311 = 0.9375 * sinI0 * sinI0 * (1.0 + 3.0 * cosI0) - 0.75 * (1.0 + cosI0);
                double f330 = 1.0 + cosI0;
                f330 = 1.875 * f330 * f330 * f330;
                const double scale = 3.0 * n0 * n0 * aOverN * aOverN;
                d.Del2 = 2.0 * scale * f220 * g200 * Q22;
                d.Del3 = 3.0 * scale * f330 * g300 * Q33 * aOverN;
                d.Del1 = scale * f311 * g310 * Q31 * aOverN;
                d.LambdaAtEpoch = std::fmod(el.MeanAnomaly + el.Node + el.Perigee - theta, TwoPi);
                d.LambdaRateOffset = s.MeanAnomalyRate + perigeeLongitudeRate - EarthRotation + d.MeanAnomalyRate +
                    d.PerigeeRate + d.NodeRate - n0;
            }
        }
    }

    if (!s.Simplified) {
        const double c1Sq = s.C1 * s.C1;
        s.D2 = 4.0 * a0 * xi * c1Sq;
        const double k = s.D2 * xi * s.C1 / 3.0;
        s.D3 = (17.0 * a0 + sParam) * k;
        s.D4 = 0.5 * k * a0 * xi * (221.0 * a0 + 31.0 * sParam) * s.C1;
        s.T3 = s.D2 + 2.0 * c1Sq;
        s.T4 = 0.25 * (3.0 * s.D3 + s.C1 * (12.0 * s.D2 + 10.0 * c1Sq));
        s.T5 = 0.2 * (3.0 * s.D4 + 12.0 * s.C1 * s.D3 + 6.0 * s.D2 * s.D2 + 15.0 * c1Sq * (2.0 * s.D2 + c1Sq));
    }

    // An error at epoch makes the set unusable: it counts as an
    // initialisation error.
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
    double axisFactor = 1.0 - s.C1 * t;                 // (a / a0)^(1/2) of drag
    double eccDrag = el.BStar * s.C4 * t;                // drag loss of e
    double longitudeDrag = s.T2 * t2;                    // drag gain of L / n0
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
        // Lunar-solar secular rates.
        const DeepSpaceTerms& d = Deep_;
        e = e + d.EccentricityRate * t;
        incl = incl + d.InclinationRate * t;
        perigee = perigee + d.PerigeeRate * t;
        node = node + d.NodeRate * t;
        meanAnomaly = meanAnomaly + d.MeanAnomalyRate * t;

        if (d.Resonance != 0) {
            // Integrate the resonant longitude lambda and mean motion from
            // epoch in fixed steps of 720 min toward t, then a Taylor step
            // over the remainder.
            const double theta = std::fmod(el.SiderealTime + t * EarthRotation, TwoPi);
            const double step = t > 0.0 ? ResonanceStep : -ResonanceStep;
            double stepTime = 0.0;
            double lambda = d.LambdaAtEpoch;
            double motion = el.MeanMotion;
            double lambdaDot = 0.0, motionDot = 0.0, motionDdot = 0.0, remainder = 0.0;
            for (;;) {
                if (d.Resonance == 1) {
                    motionDot = 0.0;
                    double second = 0.0;
                    for (int k = 0; k < 3; ++k) {
                        const SynchronousTerm& term = SynchronousTerms[k];
                        const double amplitude = k == 0 ? d.Del1 : (k == 1 ? d.Del2 : d.Del3);
                        const double argument = term.Multiple * (lambda - term.Phase);
                        motionDot = motionDot + amplitude * std::sin(argument);
                        second = second + term.Multiple * amplitude * std::cos(argument);
                    }
                    lambdaDot = motion + d.LambdaRateOffset;
                    motionDdot = second * lambdaDot;
                } else {
                    const double omega = el.Perigee + s.PerigeeRate * stepTime;
                    motionDot = 0.0;
                    double firstOrder = 0.0, secondOrder = 0.0;  // cos sums of the k = 1 and k = 2 terms
                    for (int j = 0; j < 10; ++j) {
                        const HalfDayTerm& term = HalfDayTerms[j];
                        const double argument =
                            (term.PerigeeMultiple * omega + term.LambdaMultiple * lambda) - term.Phase;
                        motionDot = motionDot + d.D[j] * std::sin(argument);
                        if (term.LambdaMultiple == 1.0)
                            firstOrder = firstOrder + d.D[j] * std::cos(argument);
                        else
                            secondOrder = secondOrder + d.D[j] * std::cos(argument);
                    }
                    lambdaDot = motion + d.LambdaRateOffset;
                    motionDdot = (firstOrder + 2.0 * secondOrder) * lambdaDot;
                }
                if (std::fabs(t - stepTime) < ResonanceStep) {
                    remainder = t - stepTime;
                    break;
                }
                lambda = lambda + lambdaDot * step + motionDot * ResonanceHalfStepSquared;
                motion = motion + motionDot * step + motionDdot * ResonanceHalfStepSquared;
                stepTime = stepTime + step;
            }
            n = motion + motionDot * remainder + motionDdot * remainder * remainder * 0.5;
            const double lambdaT = lambda + lambdaDot * remainder + motionDot * remainder * remainder * 0.5;
            if (d.Resonance == 1)
                meanAnomaly = lambdaT - node - perigee + theta;
            else
                meanAnomaly = lambdaT - 2.0 * node + 2.0 * theta;
            n = el.MeanMotion + (n - el.MeanMotion);
        }
    }

    if (n <= 0.0) {
        out.Error = MeanMotionNegative;
        return out;
    }
    const double a = std::pow(ke / n, TwoThirds) * axisFactor * axisFactor;  // earth radii
    n = ke / std::pow(a, 1.5);
    e = e - eccDrag;
    // fix: tolerance of the eccentricity test (-0.001), so that round-off at
    // e ~ 0 is not an error.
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

    // Lunar-solar periodics (deep space).
    double ep = e;
    double ip = incl;
    double perigeeP = perigee;
    double nodeP = node;
    double anomalyP = meanAnomaly;
    double sinIp = std::sin(incl);
    double cosIp = std::cos(incl);
    if (DeepSpace_) {
        const DeepSpaceTerms& d = Deep_;
        double pe = 0.0, pInc = 0.0, pL = 0.0, pGH = 0.0, pH = 0.0;
        for (int b = 0; b < 2; ++b) {
            const BodyPeriodics& p = d.Bodies[b];
            const double m = p.MeanAnomalyAtEpoch + Perturbers[b].MeanMotion * t;
            const double f = m + 2.0 * Perturbers[b].Eccentricity * std::sin(m);  // true anomaly, first order
            const double sinF = std::sin(f);
            const double f2 = 0.5 * sinF * sinF - 0.25;
            const double f3 = -0.5 * sinF * std::cos(f);
            pe = pe + (p.E2 * f2 + p.E3 * f3);
            pInc = pInc + (p.I2 * f2 + p.I3 * f3);
            pL = pL + (p.L2 * f2 + p.L3 * f3 + p.L4 * sinF);
            pGH = pGH + (p.GH2 * f2 + p.GH3 * f3 + p.GH4 * sinF);
            pH = pH + (p.H2 * f2 + p.H3 * f3);
        }
        ip = ip + pInc;
        ep = ep + pe;
        const double sinI = std::sin(ip);
        const double cosI = std::cos(ip);
        // fix: the choice between the direct form and Lyddane's takes the
        // perturbed inclination (0.2 rad = 11.46 deg).
        if (ip >= 0.2) {
            pH = pH / sinI;
            pGH = pGH - cosI * pH;
            perigeeP = perigeeP + pGH;
            nodeP = nodeP + pH;
            anomalyP = anomalyP + pL;
        } else {
            // Lyddane: apply the node and inclination terms to the
            // components sin i sin Omega, sin i cos Omega.
            const double sinNode = std::sin(nodeP);
            const double cosNode = std::cos(nodeP);
            double alpha = sinI * sinNode;
            double beta = sinI * cosNode;
            const double dAlpha = pH * cosNode + pInc * cosI * sinNode;
            const double dBeta = -pH * sinNode + pInc * cosI * cosNode;
            alpha = alpha + dAlpha;
            beta = beta + dBeta;
            nodeP = std::fmod(nodeP, TwoPi);
            double longitude = anomalyP + perigeeP + cosI * nodeP;
            const double dLongitude = pL + pGH - pInc * nodeP * sinI;
            longitude = longitude + dLongitude;
            const double nodeBefore = nodeP;
            nodeP = std::atan2(alpha, beta);
            // fix: keep the node on the same branch as before the periodics.
            if (std::fabs(nodeBefore - nodeP) > Pi) {
                if (nodeP < nodeBefore)
                    nodeP = nodeP + TwoPi;
                else
                    nodeP = nodeP - TwoPi;
            }
            anomalyP = anomalyP + pL;
            perigeeP = longitude - anomalyP - cosI * nodeP;
        }
        // fix: a negative inclination is reflected.
        if (ip < 0.0) {
            ip = -ip;
            nodeP = nodeP + Pi;
            perigeeP = perigeeP - Pi;
        }
        if (ep < 0.0 || ep > 1.0) {
            out.Error = PerturbedEccentricityOutOfRange;
            return out;
        }
    }

    // Long-period periodics (J3).
    double longL = s.LongPeriodL;
    double longY = s.LongPeriodY;
    if (DeepSpace_) {
        sinIp = std::sin(ip);
        cosIp = std::cos(ip);
        longY = -0.5 * J3OverJ2 * sinIp;
        if (std::fabs(cosIp + 1.0) > RetrogradeGuard)
            longL = -0.25 * J3OverJ2 * sinIp * (3.0 + 5.0 * cosIp) / (1.0 + cosIp);
        else
            longL = -0.25 * J3OverJ2 * sinIp * (3.0 + 5.0 * cosIp) / RetrogradeGuard;
    }
    const double axN = ep * std::cos(perigeeP);
    double k = 1.0 / (a * (1.0 - ep * ep));
    const double ayN = ep * std::sin(perigeeP) + k * longY;
    const double lt = anomalyP + perigeeP + nodeP + k * longL * axN;

    // Kepler's equation for E + omega, at most ten Newton steps of at most
    // 0.95 rad each.
    const double u = std::fmod(lt - nodeP, TwoPi);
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

    // Short-period periodics (J2).
    const double eCosE = axN * cosEw + ayN * sinEw;
    const double eSinE = axN * sinEw - ayN * cosEw;
    const double eLSq = axN * axN + ayN * ayN;
    const double pL = a * (1.0 - eLSq);  // semi-latus rectum, earth radii
    if (pL < 0.0) {
        out.Error = SemiLatusRectumNegative;
        return out;
    }
    const double r = a * (1.0 - eCosE);
    const double rDot = std::sqrt(a) * eSinE / r;
    const double rfDot = std::sqrt(pL) / r;
    const double betaL = std::sqrt(1.0 - eLSq);
    k = eSinE / (1.0 + betaL);
    const double sinU = a / r * (sinEw - ayN - axN * k);
    const double cosU = a / r * (cosEw - axN + ayN * k);
    double su = std::atan2(sinU, cosU);
    const double sin2u = (cosU + cosU) * sinU;
    const double cos2u = 1.0 - 2.0 * sinU * sinU;
    k = 1.0 / pL;
    const double k1 = 0.5 * J2 * k;
    const double k2 = k1 * k;

    double con41 = s.Con41, x1mth2 = s.X1mth2, x7thm1 = s.X7thm1;
    if (DeepSpace_) {
        const double cosISq = cosIp * cosIp;
        con41 = 3.0 * cosISq - 1.0;
        x1mth2 = 1.0 - cosISq;
        x7thm1 = 7.0 * cosISq - 1.0;
    }
    const double rk = r * (1.0 - 1.5 * k2 * betaL * con41) + 0.5 * k1 * x1mth2 * cos2u;  // earth radii
    su = su - 0.25 * k2 * x7thm1 * sin2u;
    const double nodeK = nodeP + 1.5 * k2 * cosIp * sin2u;
    const double inclK = ip + 1.5 * k2 * cosIp * sinIp * cos2u;
    const double rDotK = rDot - n * k1 * x1mth2 * sin2u / ke;                     // earth radii per ke-minute
    const double rfDotK = rfDot + n * k1 * (x1mth2 * cos2u + 1.5 * con41) / ke;

    // Orientation vectors in TEME.
    const double sinSu = std::sin(su), cosSu = std::cos(su);
    const double sinNode = std::sin(nodeK), cosNode = std::cos(nodeK);
    const double sinI = std::sin(inclK), cosI = std::cos(inclK);
    const double mx = -sinNode * cosI;
    const double my = cosNode * cosI;
    const double U[3] = {mx * sinSu + cosNode * cosSu, my * sinSu + sinNode * cosSu, sinI * sinSu};
    const double V[3] = {mx * cosSu - cosNode * sinSu, my * cosSu - sinNode * sinSu, sinI * cosSu};

    // fix: a radius below one earth radius is reported as decayed.
    if (rk < 1.0) {
        out.Error = SatelliteDecayed;
        return out;
    }
    const double kmPerSecond = EarthRadiusKm * ke / 60.0;
    for (int i = 0; i < 3; ++i) {
        out.Position[i] = rk * U[i] * EarthRadiusKm;
        out.Velocity[i] = (rDotK * U[i] + rfDotK * V[i]) * kmPerSecond;
    }
    return out;
}

}  // namespace sgp4
