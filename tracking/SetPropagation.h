#pragma once
// One set propagated once to the instants of a window's samples, for the
// several checks of that set over the same samples (CheckSet,
// CheckSetGeocentricRange, CheckSetFromStations), which would otherwise
// each propagate it again. Reads no global state.

#include <vector>

#include "sgp4/ElementSet.h"
#include "sgp4/Sgp4.h"

namespace tracking {

struct MoonSample;
struct TruthState;

struct SetPropagation {
    sgp4::ElementSet Set;                  // the set propagated
    std::vector<double> UtcJulianDays;     // the samples' instants
    std::vector<sgp4::StateVector> States; // at each instant, up to the first the propagator refuses
    int PropagationError = 0;              // sgp4::Sgp4ErrorCode of that instant, 0 if none
    double FailedAtMinutes = 0.0;          // its minutes from epoch
};

// Whether the propagation is of this set's elements and epoch.
bool SameSet(const SetPropagation& propagation, const sgp4::ElementSet& set);

// The set at every sample's instant (minutes from epoch as the checks take
// them, sgp4::MinutesFromEpoch), stopping at the first the propagator
// refuses, as the checks themselves would (the same walk: PropagateToSamples).
SetPropagation PropagateSet(const sgp4::ElementSet& set, const std::vector<MoonSample>& samples);
SetPropagation PropagateSet(const sgp4::ElementSet& set, const std::vector<TruthState>& samples);

}  // namespace tracking
