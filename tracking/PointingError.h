#pragma once
// The error of a predicted direction against the true one, as a tracker
// pointing at the Moon would suffer it.

#include <string>
#include <vector>

#include "ElementSet.h"
#include "MoonTruth.h"

namespace tracking {

struct PointingError {
    double ErrorDeg = 0.0;         // angle between the two directions
    double RaErrorDeg = 0.0;       // true minus predicted right ascension, wrapped to (-180, 180]
    double DecErrorDeg = 0.0;      // true minus predicted declination
    double DistanceErrorKm = 0.0;  // true minus predicted distance
};

// Both positions in km, TEME, geocentric.
PointingError ComparePositions(const double truthKm[3], const double predictedKm[3]);

struct SetCheckRow {
    double UtcJulianDay = 0.0;
    PointingError Error;
};

struct SetCheckResult {
    std::vector<SetCheckRow> Rows;  // one per truth sample until the propagator stops
    double MaxErrorDeg = 0.0;
    double RmsErrorDeg = 0.0;
    double MaxAtUtcJulianDay = 0.0;
    int PropagationError = 0;       // sgp4::Sgp4ErrorCode of the first failed sample, 0 if none
    double FailedAtMinutes = 0.0;   // minutes from epoch of that sample
};

// Propagates the set to every truth sample and measures the errors. Reads no
// global state: may run on several threads at once.
SetCheckResult CheckSet(const sgp4::ElementSet& set, const std::vector<MoonSample>& truth);

// The window check uses when none is given: the set's NamedSpan, else seven
// days from the epoch. Julian Days, UTC.
void DefaultCheckWindow(const sgp4::ElementSet& set, double& fromUtcJulianDay, double& toUtcJulianDay);

}  // namespace tracking
