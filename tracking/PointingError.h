#pragma once
// The error of a predicted direction against the true one, as a tracker
// pointing at the Moon would suffer it.

#include <optional>
#include <string>
#include <vector>

#include "core/NamedSpan.h"
#include "sgp4/ElementSet.h"
#include "tracking/MoonTruth.h"
#include "tracking/SetPropagation.h"

namespace tracking {

struct PointingError {
    double ErrorDeg = 0.0;         // angle between the two directions
    double RaErrorDeg = 0.0;       // true minus predicted right ascension, wrapped to (-180, 180]
    double DecErrorDeg = 0.0;      // true minus predicted declination
    double DistanceErrorKm = 0.0;  // true minus predicted distance
};

// Both positions in km, TEME, geocentric. Right ascension and declination
// are those of TEME (the right ascension difference is a plain difference,
// not scaled by the cosine of the declination). Reads no global state.
// Check: truth (1, 0, 0), predicted (1, 1, 0) km gives ErrorDeg 45,
// RaErrorDeg -45, DecErrorDeg 0, DistanceErrorKm 1 - sqrt(2).
PointingError ComparePositions(const double truthKm[3], const double predictedKm[3]);

struct SetCheckRow {
    double UtcJulianDay = 0.0;
    PointingError Error;
};

struct SetCheckResult {
    std::vector<SetCheckRow> Rows;  // one per truth sample until the propagator stops
    double MaxErrorDeg = 0.0;       // largest ErrorDeg of Rows (0 when Rows is empty)
    double RmsErrorDeg = 0.0;       // root mean square of ErrorDeg over Rows (0 when empty)
    double MaxAtUtcJulianDay = 0.0; // the first row with MaxErrorDeg
    int PropagationError = 0;       // sgp4::Sgp4ErrorCode of the first failed sample, 0 if none
    double FailedAtMinutes = 0.0;   // minutes from epoch of that sample
};

// Propagates the set to every truth sample and measures the errors. Reads no
// global state: may run on several threads at once.
// Given:  set    the element set (epoch UTC)
//         truth  samples in time order or not, UTC Julian Days, km TEME
// Each sample's time from epoch, in minutes, is
// ((UtcJulianDay - epoch.Day) - epoch.Fraction) * 1440 with the two-part
// epoch of sgp4::EpochJulianDay, so that no digit of the epoch is lost. The
// check stops at the first sample the propagator refuses (an initialisation
// error counts at the first sample) and records its code and time.
// With `propagated` (PropagateSet of the set at these samples) the set is
// not propagated again; the result is the same.
SetCheckResult CheckSet(const sgp4::ElementSet& set, const std::vector<MoonSample>& truth,
                        const SetPropagation* propagated = nullptr);

// The window check uses when none is given: the span the set is meant for
// (from its first day 0h UTC for Days days, or from its Hour for Hours
// hours), else seven days from the set's epoch. Julian Days, UTC. Throws
// std::invalid_argument for a span that is no calendar date or has neither
// Days nor Hours >= 1.
void DefaultCheckWindow(const sgp4::ElementSet& set, const std::optional<core::NamedSpan>& span,
                        double& fromUtcJulianDay, double& toUtcJulianDay);

}  // namespace tracking
