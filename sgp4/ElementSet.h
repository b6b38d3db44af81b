#pragma once
// One mean-element set as SGP4/SDP4 takes it: Kozai mean motion, WGS-72,
// elements in TEME of epoch, epoch in UTC. Every real is double, the
// precision of the element-set standard and of the trackers. Only what the
// element-set formats print: where a set was read and the window it is meant
// for are kept beside it, in elements/SetRecord.h.

#include <string>

#include "core/Units.h"

namespace sgp4 {

struct ElementSet {
    std::string Name;                     // name line, Satellite:, OBJECT_NAME; may be empty
    long CatalogNumber = 0;               // 0..99999
    char Classification = 'U';
    std::string InternationalDesignator;  // "98067A"; may be empty
    int EpochYear = 0;                    // four digits
    double EpochDay = 0.0;                // day of the year with fraction, 1.0 = 1 January 0h UTC
    double MeanMotionDot = 0.0;           // first time derivative of the mean motion / 2, rev/day^2
    double MeanMotionDdot = 0.0;          // second time derivative / 6, rev/day^3
    double BStar = 0.0;                   // drag term, 1/earth radii
    int EphemerisType = 0;
    int ElementSetNumber = 0;
    double Inclination = 0.0;        // deg
    double RightAscension = 0.0;     // deg, of the ascending node
    double Eccentricity = 0.0;       // [0, 1)
    double ArgumentOfPerigee = 0.0;  // deg
    double MeanAnomaly = 0.0;        // deg
    double MeanMotion = 0.0;         // rev/day
    long RevolutionNumber = 0;       // at epoch
};

// The epoch as a UTC Julian Day in two parts: Day holds the Julian Day of
// 0h UTC of the epoch's date (x.5), Fraction the fraction of that day in
// [0, 1). Keeps the epoch's digits in full.
struct SplitJulianDay {
    double Day = 0.0;
    double Fraction = 0.0;
};
SplitJulianDay EpochJulianDay(const ElementSet& set);

// Minutes from the epoch to a UTC Julian Day, the propagator's time
// argument: the day part first, so that the epoch's digits are kept.
inline double MinutesFromEpoch(const SplitJulianDay& epoch, double utcJulianDay)
{
    return ((utcJulianDay - epoch.Day) - epoch.Fraction) * core::MinutesPerDay;
}

}  // namespace sgp4
