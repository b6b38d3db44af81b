/*
 * Records one propagation of a set so that later checks can replay it instead of running the
 * propagator again. PropagateToSamples replays a record only if SameSet and the stored instants
 * both match.
 */
#include "tracking/SetPropagation.h"

#include "tracking/MoonTruth.h"
#include "tracking/PropagateSamples.h"
#include "tracking/StationCheck.h"

namespace tracking {

// Compares exactly, without tolerance. A NaN element never matches, not even itself, which leads
// the caller to propagate afresh.
bool SameSet(const SetPropagation& propagation, const sgp4::ElementSet& set)
{
    const sgp4::ElementSet& a = propagation.Set;
    return a.EpochYear == set.EpochYear && a.EpochDay == set.EpochDay && a.MeanMotion == set.MeanMotion &&
           a.Eccentricity == set.Eccentricity && a.Inclination == set.Inclination &&
           a.RightAscension == set.RightAscension && a.ArgumentOfPerigee == set.ArgumentOfPerigee &&
           a.MeanAnomaly == set.MeanAnomaly && a.BStar == set.BStar;
}

namespace {

template <class Sample>
SetPropagation PropagateEach(const sgp4::ElementSet& set, const std::vector<Sample>& samples)
{
    SetPropagation p;
    p.Set = set;
    // The instants of all samples are stored, including those after a refusal, because a replay
    // compares their count with the samples'. States may therefore be shorter than UtcJulianDays.
    p.UtcJulianDays.reserve(samples.size());
    for (const Sample& sample : samples) p.UtcJulianDays.push_back(sample.UtcJulianDay);
    p.States.reserve(samples.size());
    // p serves twice: the callback appends states to it, and the walk writes the error code and
    // time into it.
    PropagateToSamples(set, samples, p, [&p](const Sample&, const sgp4::StateVector& state) { p.States.push_back(state); });
    return p;
}

}  // namespace

SetPropagation PropagateSet(const sgp4::ElementSet& set, const std::vector<MoonSample>& samples)
{
    return PropagateEach(set, samples);
}

SetPropagation PropagateSet(const sgp4::ElementSet& set, const std::vector<TruthState>& samples)
{
    return PropagateEach(set, samples);
}

}  // namespace tracking
