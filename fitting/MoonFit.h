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
#include "tracking/EarthRotation.h"
#include "tracking/MoonTruth.h"
#include "tracking/MoonTruthSource.h"
#include "tracking/PointingError.h"
#include "fitting/Spans.h"
#include "core/Units.h"
#include "fitting/FitObjective.h"
#include "fitting/SpanTruth.h"
#include "tracking/Station.h"
#include "tracking/StationCheck.h"
#include "tracking/StationGrid.h"

namespace fitting {

// The Moon's horizontal parallax per km of distance: R_E / R^2 with the
// WGS-84 equatorial radius and the mean distance 384,400 km, in degrees
// (2.473e-6 deg/km): a range error of 1 km moves the Moon's direction seen
// from a station with the Moon on its horizon by this much.
inline constexpr double ParallaxDegPerKm = core::Wgs84EquatorialRadiusKm / (384400.0 * 384400.0) * core::DegreesPerRadian;

// The range weight is a tenth of the parallax factor (RANGE-WEIGHT-TENTH).
// SDP4 ties the set's distance to its mean motion and, through its
// lunar-solar secular terms, to the Moon's angular rate: a set can only come
// nearer the true distance by a larger eccentricity that bends its path, so a
// heavier weight costs geocentric pointing and past a tenth gains the
// stations nothing (the sweep: docs/tuning.md).
inline constexpr double RangeWeightFactor = 0.1;

// A range-rate error of 1 m/s counts as 0.05 deg: a lighter weight buys
// direction only with range rate, a heavier one gains no range rate and
// loses direction (the sweep: docs/tuning.md).
inline constexpr double DefaultRangeRateWeightDegPerKmPerS = 50.0;

// The objective sets for stations get by default for a span of that length:
// the worst station's direction for spans of three days and shorter (the
// longest window the feed serves), the direction alone beyond (weekly sets:
// 0.005 deg more geocentric error for 0.003 deg less at stations; monthly
// sets: no gain).
FitObjective StationObjective(const FitSpan& span);

// The worst station's direction is fitted over 48 stations
// (tracking::StationsOverEarth) at the fit's hourly samples, by 8 of
// Lawson's rounds of at most 10 evaluations each with fresh Jacobians
// (ReweightWithFreshJacobians), from the direction-and-range set: fewer
// stations leave some ordinary days worse, more rounds buy little for their
// time. Linear minimax steps from a single Jacobian go astray (one day's
// arc leaves the elements nearly free along curved valleys). The sweep:
// docs/tuning.md.
inline constexpr int DefaultStationCount = 48;
// The minimax set replaces the direction-and-range set only when its worst
// error over the fit's stations is lower by this part: on the days around
// perigee both sit at the floor, and a gain on 48 stations hourly smaller
// than this can be a loss at others every 10 minutes (the sweep:
// docs/tuning.md).
inline constexpr double MinimaxGainToKeep = 0.06;
inline constexpr int DefaultMinimaxRounds = 8;
inline constexpr int DefaultMinimaxRoundEvaluations = 10;

struct FitOptions {
    elements::TextFormat Format = elements::TextFormat::TwoLine;  // the digits the set is rounded to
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
    // The worst station's direction: over how many stations, with how many
    // of Lawson's rounds and residual evaluations a round.
    int StationCount = DefaultStationCount;
    int MinimaxRounds = DefaultMinimaxRounds;
    int MinimaxRoundEvaluations = DefaultMinimaxRoundEvaluations;
    // UT1 - UTC of the truth: the sets are fitted to the Moon as a tracker
    // that turns the sky with UTC must see it (TurnForUt1); 0 s by default,
    // the Moon itself.
    tracking::Ut1MinusUtc Ut1;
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
    bool MoonNotUp = false;  // from a site, on all samples: the Moon was not up there (MoonNotUpForFit)
    int Samples = 0;
    double MaxDirectionErrorDeg = 0.0;
    double MaxAbsRangeErrorKm = 0.0;
    double MaxAbsRangeRateErrorKmPerS = 0.0;
    // Fitted on the worst station's direction: the number of stations and
    // the largest topocentric direction error over them while the true Moon
    // is up there (tracking::CheckSetFromStations); 0 otherwise.
    int Stations = 0;
    double AnyStationMaxErrorDeg = 0.0;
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
    long Propagations = 0;           // SGP4/SDP4 calls the fit and its choice of set took
    FitFigures Figures;              // Set over the samples it was fitted on
    // Set's views: over every sample of the span (its ends included) as
    // check measures a set, against the truth it was fitted to (the series'
    // velocities as check takes them, from its own samples).
    // Filled by FitSets, empty from FitSpanSet.
    tracking::RangeCheckResult Range;  // geocentric range and range rate
    // With FitOptions::Site: its view of every sample (minimum elevation 0).
    tracking::StationCheckResult View;
    // Without: the worst direction error over FitOptions::StationCount
    // stations over the Earth (tracking::StationsOverEarth), each while the
    // true Moon is up there.
    tracking::StationsCheckResult AnyStation;
    // The span's truth with velocities (SpanTruth::States) the set was
    // fitted to, turned for UT1 - UTC as fitted: a caller measuring the set
    // again over its span takes them instead of sampling the Moon again.
    std::vector<tracking::TruthState> TruthStates;
};

// FitSpanSet: one span's set from its truth. Reads no global state: may run
// on several threads at once. The result depends on its arguments alone.
// Expects options that pass CheckFitOptions: FitSets checks them once for
// all its spans, and a caller of FitSpanSet alone checks them first.
// Check: 2025-06-02 +7d, two-line digits: largest error 0.005726 deg
//        refined, 0.011216 deg by least squares.
//        2025-03-01 +1d (Figures): the direction alone 0.00004 deg, 5247 km,
//        6.6 m/s; with the range 0.0006 deg, 2351 km; with the range rate
//        0.0023 deg, 0.09 m/s; from 52 N 0 E (12 samples with the Moon up)
//        0.0005 deg there.
// Throws std::runtime_error when the starting set cannot be formed or the
// propagator fails on the fitted set; elements::RoundToFormat's
// std::invalid_argument when the format cannot print the set (two-line and
// AMSAT epochs lie in 1957-2056).
FittedSet FitSpanSet(const FitSpan& span, const SpanTruth& truth, int elementSetNumber, const FitOptions& options);

// FitSets: every span's set, element set numbers 1, 2, ... in span order,
// fitted to options.Moon on options.Threads threads, with its views
// (FittedSet::Range, View, AnyStation): each thread samples the truth of the spans it fits (either
// truth), ELP's nodes each summed by the first thread whose span needs it.
// The sets do not depend on the number of threads. Checks the options
// (CheckFitOptions) before any fit, the one check of a run's options; then
// throws as FitSpanSet does (the first failing span's error, in span order).
std::vector<FittedSet> FitSets(const std::vector<FitSpan>& spans, const FitOptions& options);

// The truth FitSets fits the spans to: options.Moon over every span's
// FitWindow, ELP's nodes summed as the samples first need them
// (NodeSums::OnFirstUse), by the threads that sample it. Reads
// options.Moon and options.Threads alone, which take any value.
tracking::MoonTruthSource FitTruth(const std::vector<FitSpan>& spans, const FitOptions& options);

// FitSets with that truth made by the caller (FitTruth): moonkepler-tle's
// fit hands it to its fitter, which a test may replace. The truth must cover
// every span. Checks the options as FitSets does.
std::vector<FittedSet> FitSets(const std::vector<FitSpan>& spans, const FitOptions& options,
                               const tracking::MoonTruthSource& truth);

}  // namespace fitting
