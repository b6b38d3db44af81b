#pragma once
// SGP4/SDP4: the analytic propagator of mean-element sets, near-earth and
// deep-space (lunar-solar terms, 12 h and 24 h resonance), WGS-72 constants,
// improved operation mode. Output in TEME: position km, velocity km/s.

#include "ElementSet.h"

namespace sgp4 {

// Error codes of the propagator, as the verification run numbers them.
enum Sgp4ErrorCode : int {
    NoError = 0,
    MeanEccentricityOutOfRange = 1,   // mean eccentricity < 0 or >= 1
    MeanMotionNegative = 2,           // mean motion <= 0
    PerturbedEccentricityOutOfRange = 3,
    SemiLatusRectumNegative = 4,
    // 5 (epoch elements sub-orbital) is no longer raised
    SatelliteDecayed = 6,
};

// One line of text per code ("mean eccentricity out of range", ...).
const char* Sgp4ErrorText(int code);

struct StateVector {
    int Error = NoError;      // when not NoError, Position and Velocity are unset
    double Position[3] = {};  // km, TEME
    double Velocity[3] = {};  // km/s, TEME
};

// Everything initialisation derives from one set. Constructing it does not
// fail: an initialisation error is kept in InitError() and returned by every
// Propagate. Propagate does not change the object, so one propagator may be
// used from several threads.
class Sgp4Propagator {
public:
    explicit Sgp4Propagator(const ElementSet& set);
    int InitError() const;
    bool IsDeepSpace() const;
    StateVector Propagate(double minutesSinceEpoch) const;

private:
    // Mean elements at epoch as initialisation takes them: angles in rad in
    // TEME of epoch, the mean motion recovered from the Kozai value.
    struct EpochElements {
        double Eccentricity = 0.0;   // e0
        double Inclination = 0.0;    // i0, rad
        double Node = 0.0;           // right ascension of the ascending node, rad
        double Perigee = 0.0;        // argument of perigee, rad
        double MeanAnomaly = 0.0;    // M0, rad
        double MeanMotion = 0.0;     // Brouwer mean motion n0'', rad/min
        double BStar = 0.0;          // drag term, 1/earth radii
        double Days1950 = 0.0;       // epoch, days from 1950 Jan 0.0 UTC
        double SiderealTime = 0.0;   // Greenwich mean sidereal time at epoch, rad
    };

    // Secular rates of gravity (J2, J4) and the drag coefficients of SGP4
    // (Spacetrack Report No. 3, with the corrected perigee height rules).
    struct SecularTerms {
        double MeanAnomalyRate = 0.0;  // dM/dt, rad/min
        double PerigeeRate = 0.0;      // d(omega)/dt, rad/min
        double NodeRate = 0.0;         // d(Omega)/dt, rad/min
        double NodeDragRate = 0.0;     // coefficient of t^2 in the node, rad/min^2
        double C1 = 0.0, C4 = 0.0, C5 = 0.0;   // drag coefficients C1 (1/min), C4 (1/min), C5
        double Eta = 0.0;              // a0 e0 / (a0 - s)
        double PerigeeDragFactor = 0.0;   // B* C3 cos(omega0), rad/min
        double AnomalyDragFactor = 0.0;   // -2/3 (q0 - s)^4 B* / (e0 eta) (zero for e0 <= 1e-4)
        double Delta0 = 0.0;           // (1 + eta cos M0)^3
        double SinM0 = 0.0;            // sin M0
        double D2 = 0.0, D3 = 0.0, D4 = 0.0;   // semi-major-axis drag polynomial, earth radii per min^k
        double T2 = 0.0, T3 = 0.0, T4 = 0.0, T5 = 0.0;  // mean-longitude drag polynomial, rad per min^k
        double LongPeriodL = 0.0;      // long-period coefficient of L (A_xnl part), near-earth
        double LongPeriodY = 0.0;      // long-period coefficient of a_ynl, near-earth
        double Con41 = 0.0;            // 3 cos^2 i0 - 1
        double X1mth2 = 0.0;           // 1 - cos^2 i0
        double X7thm1 = 0.0;           // 7 cos^2 i0 - 1
        bool Simplified = false;       // perigee below 220 km, or deep space: drop D2..T5 terms
    };

    // The lunar and solar periodic terms of one perturbing body: amplitudes
    // of the f2, f3 and sin(f) harmonics in e, i, L (mean longitude), omega + Omega
    // cos i (the "gh" combination) and Omega sin i (the "h" combination).
    struct BodyPeriodics {
        double MeanAnomalyAtEpoch = 0.0;  // rad, of the Sun (zmos) or Moon (zmol)
        double E2 = 0.0, E3 = 0.0;
        double I2 = 0.0, I3 = 0.0;
        double L2 = 0.0, L3 = 0.0, L4 = 0.0;
        double GH2 = 0.0, GH3 = 0.0, GH4 = 0.0;
        double H2 = 0.0, H3 = 0.0;
    };

    // SDP4: lunar-solar secular rates, periodics and resonance.
    struct DeepSpaceTerms {
        BodyPeriodics Bodies[2];          // [0] Sun, [1] Moon
        double EccentricityRate = 0.0;    // de/dt, 1/min
        double InclinationRate = 0.0;     // di/dt, rad/min
        double MeanAnomalyRate = 0.0;     // dM/dt, rad/min
        double PerigeeRate = 0.0;         // d(omega)/dt, rad/min
        double NodeRate = 0.0;            // d(Omega)/dt, rad/min
        int Resonance = 0;                // 0 none, 1 one day (24 h), 2 half day (12 h)
        double Del1 = 0.0, Del2 = 0.0, Del3 = 0.0;   // 24 h resonance amplitudes, rad/min^2
        double D[10] = {};                // 12 h resonance amplitudes D2201..D5433, rad/min^2
        double LambdaAtEpoch = 0.0;       // resonant longitude at epoch, rad
        double LambdaRateOffset = 0.0;    // secular rate of lambda beyond n, rad/min
    };

    // Position and velocity in TEME, or the error code; shared by the
    // constructor (at epoch) and Propagate.
    StateVector Evaluate(double minutesSinceEpoch) const;

    EpochElements Epoch_;
    SecularTerms Secular_;
    DeepSpaceTerms Deep_;
    bool DeepSpace_ = false;
    int InitError_ = NoError;
};

}  // namespace sgp4
