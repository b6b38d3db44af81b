#include "fitting/MoonFit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <Eigen/Core>
#include <unsupported/Eigen/NonLinearOptimization>

#include "core/Units.h"
#include "core/Calendar.h"
#include "fitting/OsculatingElements.h"
#include "sgp4/Sgp4.h"

namespace fitting {

namespace {

using core::Pi;
using core::TwoPi;
using core::DegreesPerRadian;
using core::MinutesPerDay;

// The residual of a sample whose propagation failed: far beyond any fitted
// error (degrees), so that the solver steps back from such elements.
constexpr double FailedSampleResidualDeg = 180.0;

// Forward-difference steps of the six parameters (ln n, e cos w, e sin w, i,
// node, mean longitude; all dimensionless or rad). 1e-7 moves the Moon by
// about 6e-6 degrees: far above the propagator's rounding noise (Kepler's
// equation is solved to 1e-12 rad) and small enough that the curvature
// error of the difference stays near 1e-7 of the slope.
constexpr double DifferenceStep = 1e-7;

constexpr int ParameterCount = 6;

// Residual evaluations one reweighting round may take: the solver's start
// (kept from the round before) and a few steps with the frozen Jacobian.
constexpr int RefineRoundEvaluations = 6;

double WrapDegrees(double angleRad)
{
    double degrees = std::fmod(angleRad * DegreesPerRadian, 360.0);
    if (degrees < 0.0) degrees += 360.0;
    return degrees;
}

// Epoch year and day of the year (1.0 = 1 January 0h UTC) of a UTC Julian Day.
void EpochOf(double utcJulianDay, int yearHint, int& year, double& day)
{
    year = yearHint;
    while (year < 9999 && utcJulianDay >= sgp4::JulianDayAt0h(year + 1, 1, 1)) ++year;
    day = utcJulianDay - sgp4::JulianDayAt0h(year, 1, 1) + 1.0;
}

struct Vector3 {
    double X = 0.0, Y = 0.0, Z = 0.0;
};

double Dot(const Vector3& a, const Vector3& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }

// One truth sample as the residuals use it: the minutes from the epoch and
// the true direction with two unit vectors across it (east, north).
struct Direction {
    double MinutesFromEpoch = 0.0;
    Vector3 Toward, East, North;
};

// The six mean elements as the solver varies them: x0 = ln(n / n0), x1 =
// e cos w, x2 = e sin w, x3 = i, x4 = node, x5 = M + w (rad). Eccentricity
// and perigee as a vector keep the problem regular for any e; the mean
// longitude takes the along-track error that M and w share.
class FitProblem {
public:
    FitProblem(const sgp4::ElementSet& start, const SpanTruth& truth) : Base_(start), N0_(start.MeanMotion)
    {
        const double epoch = truth.EpochUtcJulianDay;
        for (const tracking::MoonSample& sample : truth.Samples) {
            Direction d;
            d.MinutesFromEpoch = (sample.UtcJulianDay - epoch) * MinutesPerDay;
            const double r = std::sqrt(sample.Position[0] * sample.Position[0] +
                                       sample.Position[1] * sample.Position[1] +
                                       sample.Position[2] * sample.Position[2]);
            d.Toward = {sample.Position[0] / r, sample.Position[1] / r, sample.Position[2] / r};
            const double across = std::hypot(d.Toward.X, d.Toward.Y);  // the Moon is never at a pole
            d.East = {-d.Toward.Y / across, d.Toward.X / across, 0.0};
            d.North = {d.Toward.Y * d.East.Z - d.Toward.Z * d.East.Y, d.Toward.Z * d.East.X - d.Toward.X * d.East.Z,
                       d.Toward.X * d.East.Y - d.Toward.Y * d.East.X};
            Directions_.push_back(d);
        }
        SqrtWeights_.assign(Directions_.size(), 1.0);
    }

    int SampleCount() const { return static_cast<int>(Directions_.size()); }
    int ResidualCount() const { return 2 * SampleCount(); }
    long Propagations() const { return Propagations_; }

    Eigen::VectorXd StartParameters() const
    {
        const double e = Base_.Eccentricity;
        const double w = Base_.ArgumentOfPerigee / DegreesPerRadian;
        Eigen::VectorXd x(ParameterCount);
        x << 0.0, e * std::cos(w), e * std::sin(w), Base_.Inclination / DegreesPerRadian,
            Base_.RightAscension / DegreesPerRadian, (Base_.MeanAnomaly + Base_.ArgumentOfPerigee) / DegreesPerRadian;
        return x;
    }

    sgp4::ElementSet ToSet(const Eigen::VectorXd& x) const
    {
        sgp4::ElementSet set = Base_;
        const double e = std::hypot(x[1], x[2]);
        const double w = e > 0.0 ? std::atan2(x[2], x[1]) : 0.0;
        set.MeanMotion = N0_ * std::exp(x[0]);
        set.Eccentricity = e;
        set.Inclination = x[3] * DegreesPerRadian;
        set.RightAscension = WrapDegrees(x[4]);
        set.ArgumentOfPerigee = WrapDegrees(w);
        set.MeanAnomaly = WrapDegrees(x[5] - w);
        return set;
    }

    // Weights of the samples (both components of a sample share one); the
    // residuals are multiplied by their square roots.
    void SetWeights(const std::vector<double>& weights)
    {
        for (std::size_t k = 0; k < weights.size(); ++k) SqrtWeights_[k] = std::sqrt(weights[k]);
    }

    // Two unweighted residuals per sample, degrees: the predicted
    // direction's offset from the true one toward east and north, scaled so
    // that their squares add to the squared angle between the directions.
    // The last point's residuals and angles are kept, so that asking again
    // at the same point (as the solver does for the Jacobian, and the
    // reweighting for the errors) costs nothing.
    const Eigen::VectorXd& Unweighted(const Eigen::VectorXd& x)
    {
        if (CachedX_.size() == x.size() && CachedX_ == x) return CachedF_;
        CachedF_.resize(ResidualCount());
        CachedErrors_.resize(Directions_.size());
        const sgp4::Sgp4Propagator propagator(ToSet(x));
        bool ok = propagator.InitError() == sgp4::NoError;
        for (std::size_t k = 0; k < Directions_.size(); ++k) {
            double east = FailedSampleResidualDeg, north = FailedSampleResidualDeg;
            if (ok) {
                const Direction& d = Directions_[k];
                const sgp4::StateVector state = propagator.Propagate(d.MinutesFromEpoch);
                ++Propagations_;
                if (state.Error != sgp4::NoError) {
                    ok = false;
                } else {
                    const Vector3 p{state.Position[0], state.Position[1], state.Position[2]};
                    const double a = Dot(p, d.East), b = Dot(p, d.North), c = Dot(p, d.Toward);
                    const double s = std::hypot(a, b);
                    const double angleDeg = std::atan2(s, c) * DegreesPerRadian;
                    east = s > 0.0 ? a / s * angleDeg : 0.0;
                    north = s > 0.0 ? b / s * angleDeg : 0.0;
                }
            }
            CachedF_[2 * k] = east;
            CachedF_[2 * k + 1] = north;
            CachedErrors_[k] = std::hypot(east, north);
        }
        CachedX_ = x;
        return CachedF_;
    }

    void Weighted(const Eigen::VectorXd& x, Eigen::VectorXd& f)
    {
        f = Unweighted(x);
        for (std::size_t k = 0; k < SqrtWeights_.size(); ++k) f.segment(2 * k, 2) *= SqrtWeights_[k];
    }

    // The angle of every sample (degrees) at x.
    const std::vector<double>& Errors(const Eigen::VectorXd& x)
    {
        Unweighted(x);
        return CachedErrors_;
    }

    // The Jacobian of the unweighted residuals by forward differences (six
    // evaluations besides the one at x, which is usually kept already).
    Eigen::MatrixXd UnweightedJacobian(const Eigen::VectorXd& x)
    {
        const Eigen::VectorXd base = Unweighted(x);
        Eigen::MatrixXd jacobian(ResidualCount(), ParameterCount);
        Eigen::VectorXd shifted = x;
        for (int j = 0; j < ParameterCount; ++j) {
            shifted[j] = x[j] + DifferenceStep;
            const double step = shifted[j] - x[j];  // the step as represented
            jacobian.col(j) = (Unweighted(shifted) - base) / step;
            shifted[j] = x[j];
        }
        return jacobian;
    }

    void WeightRows(Eigen::MatrixXd& jacobian) const
    {
        for (std::size_t k = 0; k < SqrtWeights_.size(); ++k) jacobian.middleRows(2 * k, 2) *= SqrtWeights_[k];
    }

    // A Jacobian the reweighting rounds keep instead of forming new ones
    // (empty: every Jacobian is formed by differences). Near the solution
    // it changes too little over the rounds to matter for the steps, and
    // the residuals themselves are always evaluated afresh.
    Eigen::MatrixXd FrozenJacobian;

private:
    sgp4::ElementSet Base_;
    double N0_;
    std::vector<Direction> Directions_;
    std::vector<double> SqrtWeights_;
    long Propagations_ = 0;
    Eigen::VectorXd CachedX_;
    Eigen::VectorXd CachedF_;
    std::vector<double> CachedErrors_;
};

// The functor Eigen's Levenberg-Marquardt (MINPACK's lmder) calls: the
// weighted residuals, and their Jacobian by forward differences or the
// problem's frozen one.
class ResidualFunctor {
public:
    explicit ResidualFunctor(FitProblem& problem) : Problem_(problem) {}

    int inputs() const { return ParameterCount; }
    int values() const { return Problem_.ResidualCount(); }

    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& f)
    {
        Problem_.Weighted(x, f);
        return 0;
    }

    // Returns the number of residual evaluations it made (lmder adds them to
    // its count), 0 for the frozen Jacobian.
    int df(const Eigen::VectorXd& x, Eigen::MatrixXd& jacobian)
    {
        if (Problem_.FrozenJacobian.size() != 0) {
            jacobian = Problem_.FrozenJacobian;
            Problem_.WeightRows(jacobian);
            return 0;
        }
        jacobian = Problem_.UnweightedJacobian(x);
        Problem_.WeightRows(jacobian);
        return ParameterCount;
    }

private:
    FitProblem& Problem_;
};

// Least squares from x with the problem's current weights.
void Minimise(FitProblem& problem, Eigen::VectorXd& x, int maxEvaluations)
{
    ResidualFunctor functor(problem);
    Eigen::LevenbergMarquardt<ResidualFunctor> solver(functor);
    // The relative tolerances stop well below the digits of the printed set
    // (a relative change of 1e-10 in the mean motion or the angles is far
    // below 1e-5 degrees).
    solver.parameters.ftol = 1e-12;
    solver.parameters.xtol = 1e-10;
    solver.parameters.maxfev = maxEvaluations;
    solver.minimize(x);
}

double MaxOf(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

}  // namespace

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
}

tracking::UtcWindow FitWindow(const FitSpan& span) { return {span.FromUtcJulianDay, span.ToUtcJulianDay}; }

SpanTruth SampleSpanTruth(const FitSpan& span, double sampleStepMinutes, const tracking::MoonTruthSource& source)
{
    if (!(sampleStepMinutes > 0.0 && sampleStepMinutes <= 60.0))
        throw std::invalid_argument("sample step: " + std::to_string(sampleStepMinutes) +
                                    " minutes is not in (0, 60]");
    SpanTruth truth;
    truth.Samples = source.Sample(span.FromUtcJulianDay, span.ToUtcJulianDay, sampleStepMinutes);
    truth.EpochUtcJulianDay = span.FromUtcJulianDay + span.Span.Days / 2.0;
    const tracking::MoonState atEpoch = source.StateAt(truth.EpochUtcJulianDay);
    for (int k = 0; k < 3; ++k) {
        truth.EpochPositionKm[k] = atEpoch.Position[k];
        truth.EpochVelocityKmPerS[k] = atEpoch.Velocity[k];
    }
    return truth;
}

SpanTruth SampleSpanTruth(const FitSpan& span, double sampleStepMinutes)
{
    const tracking::MoonTruthSource series(tracking::MoonTheory::Series, {FitWindow(span)}, 1);
    return SampleSpanTruth(span, sampleStepMinutes, series);
}

sgp4::ElementSet StartingSet(const FitSpan& span, const SpanTruth& truth, int elementSetNumber,
                             long catalogNumber)
{
    OsculatingElements osculating;
    if (!ToOsculatingElements(truth.EpochPositionKm, truth.EpochVelocityKmPerS, Wgs72MuKm3PerS2, osculating))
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
    set.Span = span.Span;
    return set;
}

FittedSet FitSpanSet(const FitSpan& span, const SpanTruth& truth, int elementSetNumber, const FitOptions& options)
{
    CheckFitOptions(options);
    const sgp4::ElementSet start = StartingSet(span, truth, elementSetNumber, options.CatalogNumber);
    FitProblem problem(start, truth);

    // Least squares on the angular error, every sample alike.
    Eigen::VectorXd x = problem.StartParameters();
    Minimise(problem, x, 400);
    const Eigen::VectorXd leastSquares = x;

    // Lawson's reweighting: each round multiplies a sample's weight by its
    // error, which drives the weighted least-squares solution toward the one
    // of the smallest largest error. The rounds keep the Jacobian of the
    // least-squares solution, so that a round costs only the evaluations of
    // its few solver steps; the round with the lowest maximum is kept.
    Eigen::VectorXd refined = leastSquares;
    if (options.Refine && options.RefineRounds > 0) {
        problem.FrozenJacobian = problem.UnweightedJacobian(x);
        std::vector<double> errors = problem.Errors(x);
        double bestMax = MaxOf(errors);
        std::vector<double> weights(errors.size(), 1.0);
        for (int round = 0; round < options.RefineRounds; ++round) {
            double sum = 0.0;
            for (std::size_t k = 0; k < weights.size(); ++k) sum += weights[k] *= errors[k];
            if (!(sum > 0.0)) break;
            const double scale = static_cast<double>(weights.size()) / sum;  // mean weight 1
            for (double& w : weights) w *= scale;
            problem.SetWeights(weights);
            Minimise(problem, x, RefineRoundEvaluations);
            errors = problem.Errors(x);
            const double max = MaxOf(errors);
            if (max < bestMax) {
                bestMax = max;
                refined = x;
            }
        }
    }

    FittedSet result;
    result.Span = span;
    const sgp4::ElementSet printedLeastSquares = sgp4::RoundToFormat(problem.ToSet(leastSquares), options.Format);
    const tracking::SetCheckResult leastSquaresCheck = tracking::CheckSet(printedLeastSquares, truth.Samples);
    long propagations = problem.Propagations() + static_cast<long>(leastSquaresCheck.Rows.size());
    result.LeastSquaresMaxErrorDeg = leastSquaresCheck.MaxErrorDeg;
    result.LeastSquaresRmsErrorDeg = leastSquaresCheck.RmsErrorDeg;
    result.Set = printedLeastSquares;
    result.Check = leastSquaresCheck;
    if (options.Refine && refined != leastSquares) {
        const sgp4::ElementSet printedRefined = sgp4::RoundToFormat(problem.ToSet(refined), options.Format);
        tracking::SetCheckResult refinedCheck = tracking::CheckSet(printedRefined, truth.Samples);
        propagations += static_cast<long>(refinedCheck.Rows.size());
        const bool better = leastSquaresCheck.PropagationError != 0 ||
                            refinedCheck.MaxErrorDeg < leastSquaresCheck.MaxErrorDeg;
        if (refinedCheck.PropagationError == 0 && better) {
            result.Set = printedRefined;
            result.Check = std::move(refinedCheck);
            result.Refined = true;
        }
    }
    result.Propagations = propagations;
    if (result.Check.PropagationError != 0)
        throw std::runtime_error(result.Set.Name + ": the propagator fails on the fitted set (error " +
                                 std::to_string(result.Check.PropagationError) + ")");
    return result;
}

std::vector<FittedSet> FitSets(const std::vector<FitSpan>& spans, const FitOptions& options)
{
    CheckFitOptions(options);
    unsigned threads = options.Threads != 0 ? options.Threads : std::thread::hardware_concurrency();
    std::vector<tracking::UtcWindow> windows;
    windows.reserve(spans.size());
    for (const FitSpan& span : spans) windows.push_back(FitWindow(span));
    // The nodes of ELP are shared out over all the threads, even for one span.
    const tracking::MoonTruthSource source(options.Moon, windows, threads);
    threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(spans.size())));
    // A truth that only one thread may sample (the series, whose ephemeris
    // tables are global) is sampled here, on the calling thread, before any
    // fit starts; any other is sampled by the thread that fits the span.
    const bool sampleOnWorkers = source.SamplesOnAnyThread();
    std::vector<SpanTruth> truths(spans.size());
    if (!sampleOnWorkers) {
        for (std::size_t i = 0; i < spans.size(); ++i)
            truths[i] = SampleSpanTruth(spans[i], options.SampleStepMinutes, source);
    }

    std::vector<FittedSet> results(spans.size());
    std::vector<std::exception_ptr> failures(spans.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < spans.size(); i = next++) {
            try {
                if (sampleOnWorkers) truths[i] = SampleSpanTruth(spans[i], options.SampleStepMinutes, source);
                results[i] = FitSpanSet(spans[i], truths[i], static_cast<int>(i) + 1, options);
                if (sampleOnWorkers) truths[i] = SpanTruth();  // its samples are no longer needed
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    // The calling thread works too; a thread that cannot be started leaves
    // its share to the others.
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (std::thread& thread : pool) thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    return results;
}

}  // namespace fitting
