#pragma once
// Satellite-style Kepler elements and the two-body prediction of right
// ascension and declination from them, with the secular node and perigee
// drift that the Earth's oblateness causes. Frame: the Earth's equator.

#include <cstdint>

namespace kepler {

struct KeplerElementSet {
    std::int16_t EpochYear;       // calendar year of the epoch
    long double EpochDay;         // day of the year with fraction; 1.0 = 1 January 0h UT
    long double DecayRate;        // revolutions/day^2
    long double Inclination;      // rad, to the equator
    long double Raan;             // rad, right ascension of the ascending node at epoch
    long double Eccentricity;     // 0 <= e < 1
    long double PerigeeArgument;  // rad, at epoch
    long double MeanAnomaly;      // rad, at epoch
    long double MeanMotion;       // revolutions/day, at epoch
};

struct OrbitState {
    long double EpochCenturies;     // Julian centuries from 1899 Dec 31 12h
    long double AverageMeanMotion;  // revolutions/day between epoch and set-up time
    long double NodeRate;           // rad/day
    long double PerigeeRate;        // rad/day
};

struct PredictedPosition {
    long double RightAscension;  // rad, [0, 2pi]
    long double Declination;     // rad, [-pi/2, pi/2]
};

// Mean motion of an orbit whose semi-major axis is one Earth radius,
// revolutions/day. Set by InitKepler.
extern long double MeanMotionAtEarthRadius;

// Start-up of the Kepler prediction module; runs after InitAstroConstants.
void InitKepler();

// Derives the orbit quantities for T (Julian centuries), the time at which
// the mean motion is evaluated: the epoch, the mean motion averaged between
// epoch and T, and the node and perigee drift (rad/day) of an Earth
// satellite. Reads MeanMotionAtEarthRadius; InitKepler runs first.
void SetUpOrbit(long double T, const KeplerElementSet& elements, OrbitState& state);

// The epoch of the element set in Julian centuries: day EpochDay counted
// from day 0 of January of EpochYear.
long double EpochCenturiesOf(const KeplerElementSet& elements);

// Kepler's equation E - e sin E = M, solved for the eccentric anomaly E
// (rad) from the mean anomaly M (rad) and the eccentricity e; one solver
// per method, each with its own stopping rule, since the reports depend on
// the last bit of each.
//
// SolveKeplerNewton: Newton's method started at E = M,
// E <- E + ((M + e sin E) - E) / (1 - e cos E), until a step changes E by
// less than 1e-14 rad (the prediction of PredictPosition). No round limit;
// 0 <= e < 1. Check value: M = 0.5, e = 0.055 gives E = 0.5276948715.
long double SolveKeplerNewton(long double M, long double e);

// SolveKeplerFixedPoint: the fixed-point iteration E <- M + e sin E, started
// at E = M with a previous value of 0, until two successive values differ by
// at most tolerance (rad); M itself for |M| <= tolerance (the planets'
// SolveKepler, and the monthly fit's). No round limit: callers keep e well
// below 1 (the planets' orbits stay below 0.25, the Moon's near 0.055).
long double SolveKeplerFixedPoint(long double M, long double e, long double tolerance);

// Mean anomaly at T (rad): the epoch's mean anomaly plus 2pi times the
// fraction of the revolutions since epoch, normalised.
long double MeanAnomalyAt(long double T, const KeplerElementSet& elements, const OrbitState& state);

// True anomaly in [0, 2pi) from the eccentric anomaly E; pi at E = pi.
long double TrueAnomaly(long double E, long double e);

// Predicted geocentric right ascension [0, 2pi] and declination at T
// (Julian centuries) from the element set that state was set up from. Only
// the fraction of the revolutions since epoch enters the mean anomaly.
void PredictPosition(long double T, const KeplerElementSet& elements, const OrbitState& state,
                     PredictedPosition& position);

}  // namespace kepler
