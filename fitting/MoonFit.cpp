#include "fitting/MoonFit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <Eigen/Core>

#include "core/Calendar.h"
#include "core/ParallelFor.h"
#include "fitting/LevenbergMarquardt.h"
#include "fitting/OsculatingElements.h"
#include "fitting/PointingResiduals.h"
#include "fitting/Reweighting.h"
#include "sgp4/Sgp4.h"
#include "core/Units.h"
#include "tracking/StationGrid.h"

namespace fitting {

namespace {

using core::DegreesPerRadian;
using core::Pi;

// Epoch year and day of the year (1.0 = 1 January 0h UTC) of a UTC Julian Day.
void EpochOf(double utcJulianDay, int yearHint, int& year, double& day)
{
    year = yearHint;
    while (year < 9999 && utcJulianDay >= core::JulianDayAt0h(year + 1, 1, 1)) ++year;
    day = utcJulianDay - core::JulianDayAt0h(year, 1, 1) + 1.0;
}

void CheckWeight(double value, const char* name)
{
    // Infinity passes the comparison with zero, so finiteness is tested as well; NaN is rejected
    // too.
    if (!(std::isfinite(value) && value > 0.0))
        throw std::invalid_argument(std::string(name) + ": " + std::to_string(value) + " is not a positive number");
}

ResidualModel ModelOf(const FitOptions& options, const FitSpan& span)
{
    ResidualModel model;
    model.Objective = options.ObjectiveBySpan ? StationObjective(span) : options.Objective;
    // From a station the direction carries the parallax, and with it the
    // distance: the range adds nothing there.
    if (options.Site && (model.Objective == FitObjective::DirectionAndRange ||
                         model.Objective == FitObjective::WorstStationDirection))
        model.Objective = FitObjective::Direction;
    model.Site = options.Site;
    model.RangeWeightDegPerKm = options.RangeWeightDegPerKm;
    model.RangeRateWeightDegPerKmPerS = options.RangeRateWeightDegPerKmPerS;
    return model;
}

// The largest combined error (PointingResiduals::Errors) of a printed set
// over the fitted samples.
double CombinedMaxError(const sgp4::ElementSet& set, const SpanTruth& truth, const std::vector<std::size_t>& indices,
                        const ResidualModel& model, long& propagations)
{
    // The problem is built on the printed set itself, so evaluating it at its start parameters
    // measures that set without any fitting step.
    PointingResiduals problem(set, truth, indices, model);
    const std::vector<double>& errors = problem.Errors(problem.StartParameters());
    propagations += problem.Propagations();
    // max_element returns the end of an empty range, which must not be dereferenced; no samples
    // therefore count as zero error.
    return errors.empty() ? 0.0 : *std::max_element(errors.begin(), errors.end());
}

}  // namespace

FitObjective StationObjective(const FitSpan& span)
{
    // Spans of three days or less (the windows of a feed, hours, a day); the
    // length, not the name, since spans of hours are named in hours. Over a
    // year of windows of 26, 48 and 72 hours the worst station's error is
    // 0.00115, 0.0058 and 0.0125 deg (median) on this objective against
    // 0.0153, 0.0157 and 0.0160 deg on the direction alone, whose distance
    // comes out up to 2 % short (scripts/measure/window-any-station).
    return span.ToUtcJulianDay - span.FromUtcJulianDay <= 3.0 ? FitObjective::WorstStationDirection
                                                               : FitObjective::Direction;
}

void CheckFitOptions(const FitOptions& options)
{
    if (options.CatalogNumber < 0 || options.CatalogNumber > 99999)
        throw std::invalid_argument("catalogue number: " + std::to_string(options.CatalogNumber) +
                                    " is not in 0..99999");
    if (options.RefineRounds < 0)
        throw std::invalid_argument("refine rounds: " + std::to_string(options.RefineRounds) + " is negative");
    if (!(options.SampleStepMinutes > 0.0 && options.SampleStepMinutes <= 60.0))
        throw std::invalid_argument("sample step: " + std::to_string(options.SampleStepMinutes) +
                                    " minutes is not in (0, 60]");
    CheckWeight(options.RangeWeightDegPerKm, "range weight");
    CheckWeight(options.RangeRateWeightDegPerKmPerS, "range-rate weight");
    if (!(std::fabs(options.Ut1.Seconds) <= tracking::MaxUt1MinusUtcSeconds))
        throw std::invalid_argument("UT1 - UTC: " + std::to_string(options.Ut1.Seconds) + " s is beyond 1 s");
    if (options.StationCount < 1 || options.StationCount > 10000)
        throw std::invalid_argument("stations: " + std::to_string(options.StationCount) + " is not in 1..10000");
    if (options.MinimaxRounds < 0 || options.MinimaxRoundEvaluations < 1)
        throw std::invalid_argument("worst-station rounds: " + std::to_string(options.MinimaxRounds) + " or " +
                                    std::to_string(options.MinimaxRoundEvaluations) +
                                    " evaluations a round out of range");
    if (options.Site) tracking::CheckStation(*options.Site);
}

sgp4::ElementSet StartingSet(const FitSpan& span, const SpanTruth& truth, int elementSetNumber,
                             long catalogNumber)
{
    OsculatingElements osculating;
    if (!ToOsculatingElements(truth.EpochPositionKm, truth.EpochVelocityKmPerS, core::Wgs72MuKm3PerS2, osculating))
        throw std::runtime_error(SpanName(span.Span) + ": the Moon's state at the epoch is no ellipse");

    sgp4::ElementSet set;
    set.Name = SpanName(span.Span);
    set.CatalogNumber = catalogNumber;
    set.Classification = 'U';
    EpochOf(truth.EpochUtcJulianDay, span.Span.Year, set.EpochYear, set.EpochDay);
    set.MeanMotionDot = 0.0;
    set.MeanMotionDdot = 0.0;
    set.BStar = 0.0;
    set.EphemerisType = 0;
    set.ElementSetNumber = elementSetNumber;
    set.Inclination = osculating.InclinationRad * DegreesPerRadian;
    set.RightAscension = osculating.NodeRad * DegreesPerRadian;
    set.Eccentricity = osculating.Eccentricity;
    set.ArgumentOfPerigee = osculating.ArgumentOfPerigeeRad * DegreesPerRadian;
    set.MeanAnomaly = osculating.MeanAnomalyRad * DegreesPerRadian;
    set.MeanMotion = osculating.MeanMotionRevPerDay;
    set.RevolutionNumber = 0;
    return set;
}

FitFigures MeasureFit(const sgp4::ElementSet& set, const SpanTruth& truth, const std::optional<tracking::Station>& site,
                      FitObjective objective)
{
    FitFigures figures;
    figures.Objective = objective;
    figures.FromSite = site.has_value();
    figures.MoonNotUp = MoonNotUpForFit(truth, site);
    const std::vector<std::size_t> indices = FittedSampleIndices(truth, site);
    std::vector<tracking::TruthState> states;
    states.reserve(indices.size());
    for (const std::size_t k : indices) states.push_back(truth.States.at(k));
    if (site) {
        const tracking::StationCheckResult check = tracking::CheckSetFromStation(set, states, *site, 0.0);
        if (check.PropagationError != 0)
            throw std::runtime_error(set.Name + ": the propagator fails on the fitted set (error " +
                                     std::to_string(check.PropagationError) + ")");
        figures.Samples = check.All.Rows;
        figures.MaxDirectionErrorDeg = check.All.MaxDirectionErrorDeg;
        figures.MaxAbsRangeErrorKm = check.All.MaxAbsRangeErrorKm;
        figures.MaxAbsRangeRateErrorKmPerS = check.All.MaxAbsRangeRateErrorKmPerS;
        return figures;
    }
    // From the Earth's centre, as check measures a set without a site.
    std::vector<tracking::MoonSample> samples;
    samples.reserve(indices.size());
    for (const std::size_t k : indices) samples.push_back(truth.Samples.at(k));
    const tracking::SetCheckResult direction = tracking::CheckSet(set, samples);
    const tracking::RangeCheckResult range = tracking::CheckSetGeocentricRange(set, states);
    if (direction.PropagationError != 0 || range.PropagationError != 0)
        throw std::runtime_error(set.Name + ": the propagator fails on the fitted set");
    figures.Samples = static_cast<int>(range.Rows.size());
    figures.MaxDirectionErrorDeg = direction.MaxErrorDeg;
    figures.MaxAbsRangeErrorKm = range.MaxAbsRangeErrorKm;
    figures.MaxAbsRangeRateErrorKmPerS = range.MaxAbsRangeRateErrorKmPerS;
    return figures;
}

FittedSet FitSpanSet(const FitSpan& span, const SpanTruth& truth, int elementSetNumber, const FitOptions& options)
{
    const sgp4::ElementSet start = StartingSet(span, truth, elementSetNumber, options.CatalogNumber);
    ResidualModel model = ModelOf(options, span);
    const bool worstStation = model.Objective == FitObjective::WorstStationDirection;
    // The worst station's direction starts from the set fitted on the
    // direction and range, which stays a candidate.
    if (worstStation) model.Objective = FitObjective::DirectionAndRange;
    const std::vector<std::size_t> indices = FittedSampleIndices(truth, model.Site);
    PointingResiduals problem(start, truth, indices, model);

    // Least squares on the residuals, every sample alike.
    Eigen::VectorXd x = problem.StartParameters();
    Minimise(problem, x, 400);
    const Eigen::VectorXd leastSquares = x;

    // Lawson's reweighting toward the smallest largest error.
    Eigen::VectorXd refined = leastSquares;
    if (options.Refine && options.RefineRounds > 0) refined = ReweightTowardMinimax(problem, x, options.RefineRounds);

    // Each candidate as the format prints it, the monthly block under the
    // heading of the span's month.
    const auto printed = [&](const Eigen::VectorXd& parameters) -> sgp4::ElementSet {
        elements::SetRecord record;
        static_cast<sgp4::ElementSet&>(record) = problem.ToSet(parameters);
        record.Span = span.Span;
        return elements::RoundToFormat(record, options.Format);
    };

    FittedSet result;
    result.Span = span;
    const sgp4::ElementSet printedLeastSquares = printed(leastSquares);
    const tracking::SetCheckResult leastSquaresCheck = tracking::CheckSet(printedLeastSquares, truth.Samples);
    long propagations = problem.Propagations() + static_cast<long>(leastSquaresCheck.Rows.size());
    result.LeastSquaresMaxErrorDeg = leastSquaresCheck.MaxErrorDeg;
    result.LeastSquaresRmsErrorDeg = leastSquaresCheck.RmsErrorDeg;
    result.Set = printedLeastSquares;
    result.Check = leastSquaresCheck;
    // The printed sets are compared on what was fitted: the geocentric
    // direction alone by the check itself, else the combined error.
    const bool plainDirection = model.Objective == FitObjective::Direction && !model.Site;
    if (options.Refine && refined != leastSquares) {
        const sgp4::ElementSet printedRefined = printed(refined);
        tracking::SetCheckResult refinedCheck = tracking::CheckSet(printedRefined, truth.Samples);
        propagations += static_cast<long>(refinedCheck.Rows.size());
        bool better = false;
        if (leastSquaresCheck.PropagationError != 0) {
            better = true;
        } else if (plainDirection) {
            better = refinedCheck.MaxErrorDeg < leastSquaresCheck.MaxErrorDeg;
        } else if (refinedCheck.PropagationError == 0) {
            better = CombinedMaxError(printedRefined, truth, indices, model, propagations) <
                     CombinedMaxError(printedLeastSquares, truth, indices, model, propagations);
        }
        if (refinedCheck.PropagationError == 0 && better) {
            result.Set = printedRefined;
            result.Check = std::move(refinedCheck);
            result.Refined = true;
        }
    }
    if (result.Check.PropagationError != 0)
        throw std::runtime_error(result.Set.Name + ": the propagator fails on the fitted set (error " +
                                 std::to_string(result.Check.PropagationError) + ")");
    if (!worstStation) {
        result.Figures = MeasureFit(result.Set, truth, model.Site, model.Objective);
        result.Propagations = propagations + result.Figures.Samples;
        return result;
    }

    // The worst station's direction: from the chosen set unrounded,
    // Lawson's rounds over the stations' samples; the printed minimax set is
    // kept when its worst station error is lower by MinimaxGainToKeep.
    ResidualModel stationsModel;
    stationsModel.Objective = FitObjective::Direction;
    stationsModel.Stations = tracking::StationsOverEarth(options.StationCount);
    PointingResiduals stations(problem.ToSet(result.Refined ? refined : leastSquares), truth, indices,
                               stationsModel);
    const Eigen::VectorXd minimax = ReweightWithFreshJacobians(stations, stations.StartParameters(),
                                                               options.MinimaxRounds, options.MinimaxRoundEvaluations);
    propagations += stations.Propagations();
    double worst = CombinedMaxError(result.Set, truth, indices, stationsModel, propagations);
    if (minimax != stations.StartParameters()) {
        elements::SetRecord record;
        static_cast<sgp4::ElementSet&>(record) = stations.ToSet(minimax);
        record.Span = span.Span;
        const sgp4::ElementSet printedMinimax = elements::RoundToFormat(record, options.Format);
        tracking::SetCheckResult minimaxCheck = tracking::CheckSet(printedMinimax, truth.Samples);
        propagations += static_cast<long>(minimaxCheck.Rows.size());
        if (minimaxCheck.PropagationError == 0) {
            const double minimaxWorst = CombinedMaxError(printedMinimax, truth, indices, stationsModel, propagations);
            if (minimaxWorst < (1.0 - MinimaxGainToKeep) * worst) {
                worst = minimaxWorst;
                result.Set = printedMinimax;
                result.Check = std::move(minimaxCheck);
                result.Refined = true;
            }
        }
    }
    result.Figures = MeasureFit(result.Set, truth, std::nullopt, FitObjective::WorstStationDirection);
    result.Figures.Stations = options.StationCount;
    result.Figures.AnyStationMaxErrorDeg = worst;
    result.Propagations = propagations + result.Figures.Samples;
    return result;
}

tracking::MoonTruthSource FitTruth(const std::vector<FitSpan>& spans, const FitOptions& options)
{
    std::vector<tracking::UtcWindow> windows;
    windows.reserve(spans.size());
    for (const FitSpan& span : spans) windows.push_back(FitWindow(span));
    // Each node of ELP is summed by the first fit's thread whose span needs
    // it: a span's fit starts as soon as its own nodes are summed.
    return tracking::MoonTruthSource(options.Moon, windows, core::ThreadsOrEveryCore(options.Threads),
                                     tracking::NodeSums::OnFirstUse);
}

namespace {

// The views of FittedSet (Range, View, AnyStation) of fitted.Set over the
// span's own truth states, which check samples alike (the same instants,
// positions and, for the series, the velocities from its own samples),
// turned for UT1 - UTC; `stations` spread over the Earth (without a site),
// their Earth-fixed places worked out once for every span.
void SpanViews(FittedSet& fitted, const std::vector<tracking::TruthState>& states, const FitOptions& options,
               const tracking::FixedStations& stations)
{
    if (options.Site) {
        fitted.Range = tracking::CheckSetGeocentricRange(fitted.Set, states);
        fitted.View = tracking::CheckSetFromStation(fitted.Set, states, *options.Site, 0.0);
    } else {
        // The set propagated once for the range and the stations.
        const tracking::SetPropagation propagated = tracking::PropagateSet(fitted.Set, states);
        fitted.Range = tracking::CheckSetGeocentricRange(fitted.Set, states, &propagated);
        fitted.AnyStation = tracking::CheckSetFromStations(fitted.Set, states, stations, &propagated);
    }
}

// FitSets once the options are checked.
std::vector<FittedSet> FitCheckedSets(const std::vector<FitSpan>& spans, const FitOptions& options,
                                      const tracking::MoonTruthSource& source)
{
    const unsigned threads = core::ThreadsOrEveryCore(options.Threads);
    const tracking::FixedStations stations = tracking::FixStations(
        options.Site ? std::vector<tracking::Station>{} : tracking::StationsOverEarth(options.StationCount));
    // Each span's truth is sampled by the thread that fits it (neither truth
    // keeps state between samples), and let go of when the set is fitted and
    // measured.
    std::vector<FittedSet> results(spans.size());
    core::ParallelFor(spans.size(), threads, [&](std::size_t i) {
        SpanTruth truth = SampleSpanTruth(spans[i], options.SampleStepMinutes, source);
        TurnForUt1(truth, options.Ut1);
        results[i] = FitSpanSet(spans[i], truth, static_cast<int>(i) + 1, options);
        SpanViews(results[i], truth.States, options, stations);
        results[i].TruthStates = std::move(truth.States);
    });
    return results;
}

}  // namespace

std::vector<FittedSet> FitSets(const std::vector<FitSpan>& spans, const FitOptions& options)
{
    CheckFitOptions(options);
    return FitCheckedSets(spans, options, FitTruth(spans, options));
}

std::vector<FittedSet> FitSets(const std::vector<FitSpan>& spans, const FitOptions& options,
                               const tracking::MoonTruthSource& source)
{
    CheckFitOptions(options);
    return FitCheckedSets(spans, options, source);
}

}  // namespace fitting
