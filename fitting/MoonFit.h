#pragma once
// Least-squares element sets of the Moon for SGP4/SDP4: for each span one
// set, epoch at the span's middle, the six mean elements fitted through the
// propagator to the Moon in TEME (FitOptions::Moon: ELP 2000-82B or the
// project's lunar series, the truths check uses) on the angular error of the
// direction (geocentric, or seen from a station), optionally with the
// distance or the range rate, then rounded to the output format's digits and
// measured again.

#include <optional>
#include <string>
#include <vector>

#include "sgp4/ElementSet.h"
#include "elements/ElementSetText.h"
#include "tracking/MoonTruth.h"
#include "tracking/MoonTruthSource.h"
#include "tracking/PointingError.h"
#include "fitting/Spans.h"
#include "fitting/FitObjective.h"
#include "fitting/SpanTruth.h"
#include "tracking/Station.h"

namespace fitting {

// The Moon's horizontal parallax per km of distance: R_E / R^2 with the
// WGS-84 equatorial radius and the mean distance 384,400 km, in degrees
// (2.473e-6 deg/km): a range error of 1 km moves the Moon's direction seen
// from a station with the Moon on its horizon by this much.
inline constexpr double ParallaxDegPerKm = 6378.137 / (384400.0 * 384400.0) * (180.0 / 3.14159265358979323846);

// The range weight is a tenth of the parallax factor (RANGE-WEIGHT-TENTH).
// SDP4 ties the set's distance to its mean motion and, through its
// lunar-solar secular terms, to the Moon's angular rate: a set can only come
// nearer the true distance by a larger eccentricity that bends its path.
// Measured on the daily sets of 2025 (scripts/station-fit-accuracy, against
// DE405): factor 0.03 gives 0.0005 deg geocentric and 0.0144 deg at stations,
// 0.1 gives 0.0009 and 0.0130, 0.3 gives 0.0015 and 0.0131, 1 gives 0.0070 and
// 0.0146 (the direction alone: 0.0002 and 0.0177). Past 0.1 the stations gain
// nothing and the geocentric pointing loses.
inline constexpr double RangeWeightFactor = 0.1;

// A range-rate error of 1 m/s counts as 0.05 deg. Measured on the daily sets
// of 2025 (geocentric range rate and pointing against DE405): 0.0025 deg per
// m/s gives 0.56 m/s and 0.0032 deg, 0.01 gives 0.16 m/s, 0.025 and 0.05 give
// 0.13 m/s and 0.0033 deg; 0.25 deg per m/s no better rate and 0.0040 deg.
// The 12-hour sets of 2025 for 52 N (--site --doppler, against ELP at that
// station): 0.02 deg per m/s gives 0.0048 deg and 0.130 m/s at worst, 0.035
// gives 0.0051 and 0.125, 0.05 gives 0.0057 and 0.127, 0.1 gives 0.0094 and
// 0.110: a lighter weight buys direction only with range rate.
inline constexpr double DefaultRangeRateWeightDegPerKmPerS = 50.0;

// The objective sets for stations get by default for a span of that length:
// the direction and the range for spans of a day and shorter, the direction
// alone beyond (weekly sets: 0.005 deg more geocentric error for 0.003 deg
// less at stations; monthly sets: no gain).
FitObjective StationObjective(const FitSpan& span);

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
    // What the sets are fitted on (the direction alone keeps the sets of the
    // library's callers); with ObjectiveBySpan, StationObjective(span) for
    // each span instead.
    FitObjective Objective = FitObjective::Direction;
    bool ObjectiveBySpan = false;
    // Fit the Moon as this station sees it (directions from the station,
    // ranges and range rates relative to it), on the samples with the true
    // Moon above the horizon there (FittedSampleIndices); none: geocentric.
    std::optional<tracking::Station> Site;
    // How a range error counts against the direction: the parallax factor
    // R_E / R^2 of the Moon's mean distance (a range error of 1 km moves the
    // Moon's direction from a station on the horizon by about this much),
    // times RangeWeightFactor.
    double RangeWeightDegPerKm = RangeWeightFactor * ParallaxDegPerKm;
    // How a range-rate error counts against the direction, deg per km/s.
    double RangeRateWeightDegPerKmPerS = DefaultRangeRateWeightDegPerKmPerS;
};

// Throws std::invalid_argument naming the field when an option is out of
// range (catalogue number, rounds < 0, sample step outside (0, 60], a weight
// that is not positive and finite, a station outside CheckStation's bounds).
void CheckFitOptions(const FitOptions& options);

// The set before any fit: name, catalogue and set numbers, epoch at the
// span's middle, B*, ndot, nddot and revolution number 0, elements from
// the osculating ellipse of the truth at the epoch (WGS-72 mu).
// Throws std::runtime_error when the truth at the epoch is no ellipse.
// Check: 2025-06-02 +7d: epoch 2025 day 156.5, n 0.03628317 rev/day,
//        e 0.0533186, i 28.4619 deg (the fit moves n to 0.0382: SDP4's
//        mean motion is not the osculating one).
sgp4::ElementSet StartingSet(const FitSpan& span, const SpanTruth& truth, int elementSetNumber,
                             long catalogNumber);

// What a printed set's errors are over the samples it was fitted on:
// geocentric over the whole span, or from the site over the samples with the
// true Moon above the horizon (FittedSampleIndices). The largest angle, the
// largest |predicted - true| range and range rate; the predicted range rate
// is that of the propagator's velocity output.
struct FitFigures {
    FitObjective Objective = FitObjective::Direction;
    bool FromSite = false;
    int Samples = 0;
    double MaxDirectionErrorDeg = 0.0;
    double MaxAbsRangeErrorKm = 0.0;
    double MaxAbsRangeRateErrorKmPerS = 0.0;
};

// The figures of `set` over `truth` (the samples FittedSampleIndices picks
// for the site). Reads no global state. Throws std::runtime_error when the
// propagator fails on a sample.
FitFigures MeasureFit(const sgp4::ElementSet& set, const SpanTruth& truth, const std::optional<tracking::Station>& site,
                      FitObjective objective);

struct FittedSet {
    FitSpan Span;
    sgp4::ElementSet Set;            // as printed: rounded to FitOptions::Format
    tracking::SetCheckResult Check;  // Set against the span's truth samples
    double LeastSquaresMaxErrorDeg = 0.0;  // the printed least-squares set's largest error
    double LeastSquaresRmsErrorDeg = 0.0;  // and its rms
    bool Refined = false;            // Set is the refined set (else the least-squares one)
    long Propagations = 0;           // SGP4/SDP4 calls the fit and checks took
    FitFigures Figures;              // Set over the samples it was fitted on
};

// FitSpanSet: one span's set from its truth. Reads no global state: may run
// on several threads at once. The result depends on its arguments alone.
// Check: 2025-06-02 +7d, two-line digits: largest error 0.005726 deg
//        refined, 0.011216 deg by least squares.
//        2025-03-01 +1d (Figures): the direction alone 0.00004 deg, 5247 km,
//        6.6 m/s; with the range 0.0006 deg, 2351 km; with the range rate
//        0.0023 deg, 0.09 m/s; from 52 N 0 E (12 samples with the Moon up)
//        0.0005 deg there.
// Throws std::invalid_argument for bad options (CheckFitOptions), and
// std::runtime_error when the starting set cannot be formed or the
// propagator fails on the fitted set; sgp4::RoundToFormat's
// std::invalid_argument when the format cannot print the set (two-line and
// AMSAT epochs lie in 1957-2056).
FittedSet FitSpanSet(const FitSpan& span, const SpanTruth& truth, int elementSetNumber, const FitOptions& options);

// FitSets: every span's set, element set numbers 1, 2, ... in span order,
// fitted to options.Moon on options.Threads threads: each thread samples
// the truth of the spans it fits (either truth), ELP's nodes each summed by
// the first thread whose span needs it. The sets do not depend on the number
// of threads. Throws as FitSpanSet does (the first
// failing span's error, in span order), before any fit for bad options.
std::vector<FittedSet> FitSets(const std::vector<FitSpan>& spans, const FitOptions& options);

// The truth FitSets fits the spans to: options.Moon over every span's
// FitWindow, ELP's nodes summed as the samples first need them
// (NodeSums::OnFirstUse), by the threads that sample it.
tracking::MoonTruthSource FitTruth(const std::vector<FitSpan>& spans, const FitOptions& options);

// FitSets with that truth made by the caller (FitTruth), so that a caller
// who measures the sets again samples the same truth without summing it
// twice. The truth must cover every span.
std::vector<FittedSet> FitSets(const std::vector<FitSpan>& spans, const FitOptions& options,
                               const tracking::MoonTruthSource& truth);

}  // namespace fitting
