#pragma once
// The walk every check of a set shares: the set propagated to each truth
// sample's instant in turn. Library-internal to tracking.

#include <vector>

#include "sgp4/Sgp4.h"

namespace tracking {

// Propagates `set` to each sample's UtcJulianDay in order and hands the
// sample and its state to use(sample, state). Stops at the first sample the
// propagator refuses (an initialisation error counts at the first sample)
// and records its code and minutes from epoch in result.PropagationError and
// result.FailedAtMinutes. The sample's day less the epoch's 0h is exact (two
// nearby Julian Days); the epoch's fraction comes off the small difference
// (sgp4::MinutesFromEpoch).
template <class Sample, class Result, class Use>
void PropagateToSamples(const sgp4::ElementSet& set, const std::vector<Sample>& samples, Result& result, Use use)
{
    const sgp4::Sgp4Propagator propagator(set);
    const sgp4::SplitJulianDay epoch = sgp4::EpochJulianDay(set);
    for (const Sample& sample : samples) {
        const double minutes = sgp4::MinutesFromEpoch(epoch, sample.UtcJulianDay);
        const sgp4::StateVector state = propagator.Propagate(minutes);
        if (state.Error != sgp4::NoError) {
            result.PropagationError = state.Error;
            result.FailedAtMinutes = minutes;
            return;
        }
        use(sample, state);
    }
}

}  // namespace tracking
