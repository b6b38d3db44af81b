#pragma once
// The truth one span's fit needs: the Moon of a MoonTruthSource sampled over
// the span, with its velocity at every sample and its state at the epoch.

#include <cstddef>
#include <optional>
#include <vector>

#include "tracking/EarthRotation.h"
#include "tracking/MoonTruth.h"
#include "tracking/MoonTruthSource.h"
#include "fitting/Spans.h"
#include "tracking/Station.h"
#include "tracking/StationCheck.h"

namespace fitting {

struct SpanTruth {
    std::vector<tracking::MoonSample> Samples;  // From..To every SampleStepMinutes, To included; km, TEME
    // The same instants and positions with the velocity (km/s, TEME,
    // MoonTruthSource::States, as check measures sets), for range rates and
    // station views.
    std::vector<tracking::TruthState> States;
    double EpochUtcJulianDay = 0.0;             // middle of the span
    double EpochPositionKm[3] = {};             // TEME
    double EpochVelocityKmPerS[3] = {};         // TEME (MoonTruthSource::StateAt's, also at a sample's instant)
};

// SampleSpanTruth: the Moon of `truth` over one span and at its epoch; the
// source must cover the span (FitWindow). Runs on any thread. Throws std::invalid_argument for a step outside
// (0, 60] minutes.
// Check: series, 2025-06-02 +7d, 60 minutes: 169 samples, epoch JD
//        2460832.0, velocity (0.164273, -0.841365, -0.454274) km/s.
SpanTruth SampleSpanTruth(const FitSpan& span, double sampleStepMinutes, const tracking::MoonTruthSource& truth);

// The same with the series truth.
SpanTruth SampleSpanTruth(const FitSpan& span, double sampleStepMinutes);

// The span's truth as a tracker turning the sky with UTC must see it
// (tracking::TurnForUt1): every sample and state and the epoch's state, each
// at its instant's UT1 - UTC. Nothing changes for 0 s.
void TurnForUt1(SpanTruth& truth, const tracking::Ut1MinusUtc& ut1);

// The UTC window a span's truth is sampled over: From to To (its epoch lies
// in the middle).
tracking::UtcWindow FitWindow(const FitSpan& span);

// The samples with the true Moon at or above 0 deg elevation at the site
// (all of them without a site). When fewer than MinimumVisibleSamples are,
// all samples: the set then follows the Moon's topocentric path below the
// horizon as well, and stays a set of the span.
inline constexpr std::size_t MinimumVisibleSamples = 6;
// Reads no global state.
std::vector<std::size_t> FittedSampleIndices(const SpanTruth& truth, const std::optional<tracking::Station>& site);
// Whether FittedSampleIndices takes all samples for want of the Moon above
// the site's horizon (false without a site).
bool MoonNotUpForFit(const SpanTruth& truth, const std::optional<tracking::Station>& site);

}  // namespace fitting
