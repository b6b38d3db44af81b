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
// the mean motion is evaluated.
void SetUpOrbit(long double T, const KeplerElementSet& elements, OrbitState& state);

// Predicted geocentric right ascension and declination at T.
void PredictPosition(long double T, const KeplerElementSet& elements, const OrbitState& state,
                     PredictedPosition& position);

}  // namespace kepler
