#pragma once
// The walk every check of a set shares: the set propagated to each truth
// sample's instant in turn. Library-internal to tracking.

#include <vector>

#include "sgp4/Sgp4.h"
#include "tracking/SetPropagation.h"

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

// The same from a propagation made before (PropagateSet) when it is of this
// set at these samples' instants, else propagating afresh: the same calls
// of use and the same result.
template <class Sample, class Result, class Use>
void PropagateToSamples(const sgp4::ElementSet& set, const std::vector<Sample>& samples,
                        const SetPropagation* propagated, Result& result, Use use)
{
    bool same = propagated != nullptr && propagated->UtcJulianDays.size() == samples.size() &&
                SameSet(*propagated, set);
    for (std::size_t k = 0; same && k < samples.size(); ++k)
        same = propagated->UtcJulianDays[k] == samples[k].UtcJulianDay;
    if (!same) {
        PropagateToSamples(set, samples, result, use);
        return;
    }
    for (std::size_t k = 0; k < propagated->States.size(); ++k) use(samples[k], propagated->States[k]);
    if (propagated->PropagationError != 0) {
        result.PropagationError = propagated->PropagationError;
        result.FailedAtMinutes = propagated->FailedAtMinutes;
    }
}

}  // namespace tracking
