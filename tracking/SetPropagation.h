#pragma once
// One set propagated once to the instants of a window's samples, for the
// several checks of that set over the same samples (CheckSet,
// CheckSetGeocentricRange, CheckSetFromStations), which would otherwise
// each propagate it again. Reads no global state.

#include <vector>

#include "sgp4/ElementSet.h"
#include "sgp4/Sgp4.h"

namespace tracking {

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
// refuses, as the checks themselves would.
template <class Sample>
SetPropagation PropagateSet(const sgp4::ElementSet& set, const std::vector<Sample>& samples)
{
    SetPropagation p;
    p.Set = set;
    p.UtcJulianDays.reserve(samples.size());
    for (const Sample& sample : samples) p.UtcJulianDays.push_back(sample.UtcJulianDay);
    const sgp4::Sgp4Propagator propagator(set);
    const sgp4::SplitJulianDay epoch = sgp4::EpochJulianDay(set);
    p.States.reserve(samples.size());
    for (const Sample& sample : samples) {
        const double minutes = sgp4::MinutesFromEpoch(epoch, sample.UtcJulianDay);
        const sgp4::StateVector state = propagator.Propagate(minutes);
        if (state.Error != sgp4::NoError) {
            p.PropagationError = state.Error;
            p.FailedAtMinutes = minutes;
            break;
        }
        p.States.push_back(state);
    }
    return p;
}

}  // namespace tracking
