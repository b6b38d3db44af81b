#pragma once
// The quantities SGP4/SDP4 initialisation derives from one element set and
// propagation reads (Spacetrack Report No. 3 with the corrections of AIAA
// 2006-6753). Internal to Sgp4Propagator; in a header only so that the
// propagator can hold them by value.
//
// Units: distances in earth radii (WGS-72, 6378.135 km), time in minutes,
// angles in rad, elements referred to TEME of epoch.

namespace sgp4 {
namespace terms {

// Mean elements at epoch as initialisation takes them.
struct EpochElements {
    double Eccentricity = 0.0;  // e0
    double Inclination = 0.0;   // i0, rad
    double Node = 0.0;          // right ascension of the ascending node Omega0, rad
    double Perigee = 0.0;       // argument of perigee omega0, rad
    double MeanAnomaly = 0.0;   // M0, rad
    double MeanMotion = 0.0;    // Brouwer mean motion n0'' (recovered from the Kozai value), rad/min
    double BStar = 0.0;         // drag term B*, 1/earth radii
    double Days1950 = 0.0;      // epoch, days from 1950 Jan 0.0 UTC
    double SiderealTime = 0.0;  // Greenwich mean sidereal time at epoch, rad in [0, 2pi)
};

// Secular rates of gravity (J2 to second order, J4), the drag coefficients
// and the long-period factors of SGP4.
struct SecularTerms {
    double MeanAnomalyRate = 0.0;  // dM/dt, rad/min
    double PerigeeRate = 0.0;      // d(omega)/dt, rad/min
    double NodeRate = 0.0;         // d(Omega)/dt, rad/min
    double NodeDragRate = 0.0;     // coefficient of t^2 in Omega (drag), rad/min^2
    double C1 = 0.0;               // drag coefficient C1 (B* included), 1/min
    double C4 = 0.0;               // C4 without B*, 1/min
    double C5 = 0.0;               // C5 without B*
    double Eta = 0.0;              // eta = a0 e0 / (a0 - s)
    double PerigeeDragFactor = 0.0;  // B* C3 cos(omega0), rad/min
    double AnomalyDragFactor = 0.0;  // -2/3 (q0 - s)^4 xi^4 B* / (e0 eta); zero for e0 <= 1e-4
    double Delta0 = 0.0;           // (1 + eta cos M0)^3
    double SinM0 = 0.0;            // sin M0
    double D2 = 0.0, D3 = 0.0, D4 = 0.0;  // drag polynomial of (a / a0)^(1/2), per min^2, min^3, min^4
    double T2 = 0.0, T3 = 0.0, T4 = 0.0, T5 = 0.0;  // drag polynomial of L / n0, per min^2 .. min^5
    double LongPeriodL = 0.0;      // J3 long-period coefficient of L (times a_xN / p), near earth
    double LongPeriodY = 0.0;      // J3 long-period coefficient of a_yN (divided by p), near earth
    double Con41 = 0.0;            // 3 cos^2 i0 - 1
    double X1mth2 = 0.0;           // 1 - cos^2 i0
    double X7thm1 = 0.0;           // 7 cos^2 i0 - 1
    bool Simplified = false;       // perigee below 220 km, or deep space: no D2..T5 terms
};

// The lunar or solar periodic terms: amplitudes of the harmonics f2 =
// sin^2(f)/2 - 1/4, f3 = -sin(f) cos(f)/2 and sin(f) (f the body's true
// anomaly to first order) in e, i, L, "gh" (omega + Omega cos i) and "h"
// (Omega sin i).
struct BodyPeriodics {
    double MeanAnomalyAtEpoch = 0.0;  // rad: the Sun's, or the Moon's from its perigee
    double E2 = 0.0, E3 = 0.0;        // e
    double I2 = 0.0, I3 = 0.0;        // rad
    double L2 = 0.0, L3 = 0.0, L4 = 0.0;     // rad
    double GH2 = 0.0, GH3 = 0.0, GH4 = 0.0;  // rad
    double H2 = 0.0, H3 = 0.0;        // rad
};

// SDP4: lunar-solar secular rates and periodics, and the resonance with the
// earth's tesseral harmonics.
struct DeepSpaceTerms {
    BodyPeriodics Bodies[2];          // [0] Sun, [1] Moon
    double EccentricityRate = 0.0;    // de/dt, 1/min
    double InclinationRate = 0.0;     // di/dt, rad/min
    double MeanAnomalyRate = 0.0;     // dM/dt, rad/min
    double PerigeeRate = 0.0;         // d(omega)/dt, rad/min
    double NodeRate = 0.0;            // d(Omega)/dt, rad/min
    int Resonance = 0;                // 0 none, 1 one day (24 h), 2 half day (12 h)
    double Synchronous[3] = {};       // one-day amplitudes delta1..delta3, rad/min^2
    double HalfDay[10] = {};          // half-day amplitudes D2201, D2211, D3210, D3222, D4410,
                                      // D4422, D5220, D5232, D5421, D5433, rad/min^2
    double LambdaAtEpoch = 0.0;       // resonant longitude lambda at epoch, rad
    double LambdaRateOffset = 0.0;    // d(lambda)/dt - n, rad/min
};

}  // namespace terms
}  // namespace sgp4
