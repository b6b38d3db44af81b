#pragma once
// Least-squares element sets of the Moon for SGP4/SDP4: for each span one
// set, epoch at the span's middle, the six mean elements fitted through the
// propagator to the Moon in TEME (FitOptions::Moon: ELP 2000-82B or the
// project's lunar series, the truths check uses) on the angular error of the
// direction, then rounded to the output format's digits and measured again.

#include <string>
#include <vector>

#include "sgp4/ElementSet.h"
#include "elements/ElementSetText.h"
#include "tracking/MoonTruth.h"
#include "tracking/MoonTruthSource.h"
#include "tracking/PointingError.h"
#include "fitting/Spans.h"

namespace fitting {

struct FitOptions {
    sgp4::TextFormat Format = sgp4::TextFormat::TwoLine;  // the digits the set is rounded to
    long CatalogNumber = 99999;                           // 0..99999
    // After the least-squares fit, reweight the samples toward the largest
    // errors (Lawson's iteratively reweighted least squares, a step toward
    // the minimax fit) and keep the result when the printed set's largest
    // error is lower.
    bool Refine = true;
    int RefineRounds = 8;   // beyond 8 the largest errors of 2025 fall by less than 1%
    double SampleStepMinutes = 60.0;  // truth samples for the fit and the check, (0, 60]
    unsigned Threads = 0;             // 0: std::thread::hardware_concurrency()
    // The truth fitted to and checked against (moonkepler-tle passes elp by
    // default; the series here keeps the sets of the library's callers).
    tracking::MoonTheory Moon = tracking::MoonTheory::Series;
};

// Throws std::invalid_argument naming the field when an option is out of
// range (catalogue number, rounds < 0, sample step outside (0, 60]).
void CheckFitOptions(const FitOptions& options);

// The truth one span's fit needs.
struct SpanTruth {
    std::vector<tracking::MoonSample> Samples;  // From..To every SampleStepMinutes, To included
    double EpochUtcJulianDay = 0.0;             // middle of the span
    double EpochPositionKm[3] = {};             // TEME
    double EpochVelocityKmPerS[3] = {};         // TEME (MoonTruthSource::StateAt)
};

// SampleSpanTruth: the Moon of `truth` over one span and at its epoch; the
// source must cover the span (FitWindow). Runs on any thread when
// truth.SamplesOnAnyThread(), else on one thread only, after the astro and
// ephemeris start-ups. Throws std::invalid_argument for a step outside
// (0, 60] minutes.
// Check: series, 2025-06-02 +7d, 60 minutes: 169 samples, epoch JD
//        2460832.0, velocity (0.164273, -0.841365, -0.454274) km/s.
SpanTruth SampleSpanTruth(const FitSpan& span, double sampleStepMinutes, const tracking::MoonTruthSource& truth);

// The same with the series truth (reads and overwrites the ephemeris'
// global tables: one thread only, after the start-ups).
SpanTruth SampleSpanTruth(const FitSpan& span, double sampleStepMinutes);

// The UTC window a span's truth is sampled over: From to To (its epoch lies
// in the middle).
tracking::UtcWindow FitWindow(const FitSpan& span);

// The set before any fit: name, catalogue and set numbers, epoch at the
// span's middle, B*, ndot, nddot and revolution number 0, elements from
// the osculating ellipse of the truth at the epoch (WGS-72 mu).
// Throws std::runtime_error when the truth at the epoch is no ellipse.
// Check: 2025-06-02 +7d: epoch 2025 day 156.5, n 0.03628317 rev/day,
//        e 0.0533186, i 28.4619 deg (the fit moves n to 0.0382: SDP4's
//        mean motion is not the osculating one).
sgp4::ElementSet StartingSet(const FitSpan& span, const SpanTruth& truth, int elementSetNumber,
                             long catalogNumber);

struct FittedSet {
    FitSpan Span;
    sgp4::ElementSet Set;            // as printed: rounded to FitOptions::Format
    tracking::SetCheckResult Check;  // Set against the span's truth samples
    double LeastSquaresMaxErrorDeg = 0.0;  // the printed least-squares set's largest error
    double LeastSquaresRmsErrorDeg = 0.0;  // and its rms
    bool Refined = false;            // Set is the refined set (else the least-squares one)
    long Propagations = 0;           // SGP4/SDP4 calls the fit and checks took
};

// FitSpanSet: one span's set from its truth. Reads no global state: may run
// on several threads at once. The result depends on its arguments alone.
// Check: 2025-06-02 +7d, two-line digits: largest error 0.005726 deg
//        refined, 0.011216 deg by least squares.
// Throws std::invalid_argument for bad options (CheckFitOptions), and
// std::runtime_error when the starting set cannot be formed or the
// propagator fails on the fitted set; sgp4::RoundToFormat's
// std::invalid_argument when the format cannot print the set (two-line and
// AMSAT epochs lie in 1957-2056).
FittedSet FitSpanSet(const FitSpan& span, const SpanTruth& truth, int elementSetNumber, const FitOptions& options);

// FitSets: every span's set, element set numbers 1, 2, ... in span order,
// fitted to options.Moon on options.Threads threads. ELP: its nodes are
// summed on those threads first, then each thread samples the spans it fits.
// The series: all of it is sampled first on the calling thread, unless
// tracking::SeriesTruthOnAnyThread (it reads and overwrites the ephemeris'
// global tables: the astro and ephemeris start-ups must have run). The sets
// do not depend on the number of threads. Throws as FitSpanSet does (the first
// failing span's error, in span order), before any fit for bad options.
std::vector<FittedSet> FitSets(const std::vector<FitSpan>& spans, const FitOptions& options);

}  // namespace fitting
