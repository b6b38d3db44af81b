#include "fitting/PointingResiduals.h"

#include <cmath>

#include "sgp4/Sgp4.h"
#include "core/Units.h"
#include "tracking/StationGrid.h"

namespace fitting {

namespace {

using core::DegreesPerRadian;
using core::MinutesPerDay;
using core::Pi;

// The residual of a sample whose propagation failed: far beyond any fitted
// error (degrees), so that the solver steps back from such elements.
constexpr double FailedSampleResidualDeg = 180.0;

// Forward-difference steps of the six parameters (ln n, e cos w, e sin w, i,
// node, mean longitude; all dimensionless or rad). 1e-7 moves the Moon by
// about 6e-6 degrees: far above the propagator's rounding noise (Kepler's
// equation is solved to 1e-12 rad) and small enough that the curvature
// error of the difference stays near 1e-7 of the slope.
constexpr double DifferenceStep = 1e-7;

// Below this ratio of the offset across the line of sight to the distance
// along it (1e-3 rad, 0.06 deg) the stations' residuals take the tangent
// for the angle: atan(x) = x (1 - x^2 / 3 ...), 3e-7 of the angle at most.
constexpr double SmallAngleRatio = 1e-3;

double WrapDegrees(double angleRad)
{
    double degrees = std::fmod(angleRad * DegreesPerRadian, 360.0);
    if (degrees < 0.0) degrees += 360.0;
    return degrees;
}

}  // namespace

const char* FitObjectiveText(FitObjective objective)
{
    switch (objective) {
    case FitObjective::DirectionAndRange: return "direction and range";
    case FitObjective::DirectionAndRangeRate: return "direction and range rate";
    case FitObjective::WorstStationDirection: return "the worst station's direction";
    default: return "direction";
    }
}

PointingResiduals::PointingResiduals(const sgp4::ElementSet& start, const SpanTruth& truth,
                                     const std::vector<std::size_t>& indices, const ResidualModel& model)
    : Base_(start), N0_(start.MeanMotion), Model_(model)
{
    WithRange_ = model.Objective == FitObjective::DirectionAndRange;
    WithRangeRate_ = model.Objective == FitObjective::DirectionAndRangeRate;
    Components_ = 2 + (WithRange_ ? 1 : 0) + (WithRangeRate_ ? 1 : 0);
    const double epoch = truth.EpochUtcJulianDay;
    // One sample of the truth seen from an observer at (observer, velocity).
    const auto add = [&](std::size_t index, const double observer[3], const double observerVelocity[3]) {
        const tracking::MoonSample& moon = truth.Samples[index];
        Sample d;
        d.Time = Minutes_.size() - 1;
        d.MinutesFromEpoch = Minutes_.back();
        d.Observer = {observer[0], observer[1], observer[2]};
        d.ObserverVelocity = {observerVelocity[0], observerVelocity[1], observerVelocity[2]};
        // Geocentric, the observer is 0 and rho is the position itself, digit for digit.
        const double rho[3] = {moon.Position[0] - d.Observer.X, moon.Position[1] - d.Observer.Y,
                               moon.Position[2] - d.Observer.Z};
        const double r = std::sqrt(rho[0] * rho[0] + rho[1] * rho[1] + rho[2] * rho[2]);
        d.Toward = {rho[0] / r, rho[1] / r, rho[2] / r};
        const double across = std::hypot(d.Toward.X, d.Toward.Y);  // the Moon is never at a pole
        d.East = {-d.Toward.Y / across, d.Toward.X / across, 0.0};
        d.North = {d.Toward.Y * d.East.Z - d.Toward.Z * d.East.Y, d.Toward.Z * d.East.X - d.Toward.X * d.East.Z,
                   d.Toward.X * d.East.Y - d.Toward.Y * d.East.X};
        d.RangeKm = r;
        if (index < truth.States.size()) {
            const double* v = truth.States[index].Velocity;
            d.RangeRateKmPerS = ((v[0] - d.ObserverVelocity.X) * rho[0] + (v[1] - d.ObserverVelocity.Y) * rho[1] +
                                 (v[2] - d.ObserverVelocity.Z) * rho[2]) /
                                r;
        }
        Samples_.push_back(d);
    };
    std::vector<tracking::FixedStation> fixed;
    for (const tracking::Station& s : model.Stations) fixed.push_back(tracking::FixStation(s));
    ManyObservers_ = !model.Stations.empty() && !model.Site;
    for (const std::size_t index : indices) {
        const tracking::MoonSample& moon = truth.Samples[index];
        Minutes_.push_back((moon.UtcJulianDay - epoch) * MinutesPerDay);
        const double still[3] = {0.0, 0.0, 0.0};
        if (!model.Stations.empty() && !model.Site) {
            const double gmst = tracking::Gmst82Rad(moon.UtcJulianDay);
            const double c = std::cos(gmst), s = std::sin(gmst);
            for (const tracking::FixedStation& station : fixed) {
                double site[3], up[3];
                tracking::FixedStationInTeme(station, c, s, site, up);
                const double rho[3] = {moon.Position[0] - site[0], moon.Position[1] - site[1],
                                       moon.Position[2] - site[2]};
                if (rho[0] * up[0] + rho[1] * up[1] + rho[2] * up[2] < 0.0) continue;  // the Moon is down there
                const double velocity[3] = {-tracking::EarthRotationRadPerS * site[1],
                                            tracking::EarthRotationRadPerS * site[0], 0.0};
                add(index, site, velocity);
            }
        } else if (model.Site) {
            const tracking::StationState station = tracking::StationInTeme(*model.Site, moon.UtcJulianDay);
            add(index, station.Position, station.Velocity);
        } else {
            add(index, still, still);
        }
    }
    SqrtWeights_.assign(Samples_.size(), 1.0);
}

Eigen::VectorXd PointingResiduals::StartParameters() const
{
    const double e = Base_.Eccentricity;
    const double w = Base_.ArgumentOfPerigee / DegreesPerRadian;
    Eigen::VectorXd x(ParameterCount);
    x << 0.0, e * std::cos(w), e * std::sin(w), Base_.Inclination / DegreesPerRadian,
        Base_.RightAscension / DegreesPerRadian, (Base_.MeanAnomaly + Base_.ArgumentOfPerigee) / DegreesPerRadian;
    return x;
}

// Undoes StartParameters; fields that are not fitted, such as the epoch, come from the starting
// set. The exponential keeps the mean motion positive whatever step the solver takes. Example: x1
// = 0.03 and x2 = 0.04 give e = 0.05 and w = 53.13 degrees; with x5 = 0.5 rad (28.65 degrees) the
// mean anomaly is -24.48, wrapped to 335.52. At e = 0 the perigee has no direction, so w is 0 and
// the mean anomaly takes the whole mean longitude.
sgp4::ElementSet PointingResiduals::ToSet(const Eigen::VectorXd& x) const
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

void PointingResiduals::SetWeights(const std::vector<double>& weights)
{
    // The solver squares residuals, so a weight of 4 must scale them by 2. Weights may not be
    // negative nor outnumber the samples.
    for (std::size_t k = 0; k < weights.size(); ++k) SqrtWeights_[k] = std::sqrt(weights[k]);
}

const Eigen::VectorXd& PointingResiduals::Unweighted(const Eigen::VectorXd& x)
{
    const auto holds = [&](const Evaluation& e) { return e.X.size() == x.size() && e.X == x; };
    if (holds(Kept_[0])) return Kept_[0].F;
    std::swap(Kept_[0], Kept_[1]);
    if (!holds(Kept_[0])) EvaluateInto(x, Kept_[0]);
    return Kept_[0].F;
}

void PointingResiduals::EvaluateInto(const Eigen::VectorXd& x, Evaluation& into)
{
    into.X.resize(0);
    Eigen::VectorXd& CachedF_ = into.F;
    std::vector<double>& CachedErrors_ = into.Errors;
    CachedF_.resize(ResidualCount());
    CachedErrors_.resize(Samples_.size());
    const sgp4::Sgp4Propagator propagator(ToSet(x));
    // Each instant once, up to the first the propagator refuses: that
    // instant's samples and all after it count as failed.
    std::size_t propagated = 0;
    States_.resize(Minutes_.size());
    if (propagator.InitError() == sgp4::NoError) {
        if (Phases_.empty())
            for (const double minutes : Minutes_) Phases_.push_back(propagator.PhasesAt(minutes));
        for (; propagated < Minutes_.size(); ++propagated) {
            States_[propagated] = propagator.Propagate(Minutes_[propagated], Phases_[propagated]);
            ++Propagations_;
            if (States_[propagated].Error != sgp4::NoError) break;
        }
    }
    const int c = Components_;
    for (std::size_t k = 0; k < Samples_.size(); ++k) {
        double east = FailedSampleResidualDeg, north = FailedSampleResidualDeg;
        double rangeResidual = FailedSampleResidualDeg, rateResidual = FailedSampleResidualDeg;
        {
            const Sample& d = Samples_[k];
            if (d.Time >= propagated) {
                // failed: the residuals stay far beyond any fitted error
            } else {
                const sgp4::StateVector& state = States_[d.Time];
                const Vector3 p{state.Position[0] - d.Observer.X, state.Position[1] - d.Observer.Y,
                                state.Position[2] - d.Observer.Z};
                const double a = p.X * d.East.X + p.Y * d.East.Y + p.Z * d.East.Z;
                const double b = p.X * d.North.X + p.Y * d.North.Y + p.Z * d.North.Z;
                const double along = p.X * d.Toward.X + p.Y * d.Toward.Y + p.Z * d.Toward.Z;
                if (ManyObservers_ && along > 0.0 && std::fabs(a) + std::fabs(b) < SmallAngleRatio * along) {
                    // The stations' many samples: below 1e-3 rad the
                    // tangent is the angle to 3e-7 of itself, and a/along,
                    // b/along are its parts.
                    east = a / along * DegreesPerRadian;
                    north = b / along * DegreesPerRadian;
                } else {
                    const double s = std::hypot(a, b);
                    const double angleDeg = std::atan2(s, along) * DegreesPerRadian;
                    east = s > 0.0 ? a / s * angleDeg : 0.0;
                    north = s > 0.0 ? b / s * angleDeg : 0.0;
                }
                if (WithRange_ || WithRangeRate_) {
                    const double range = std::sqrt(p.X * p.X + p.Y * p.Y + p.Z * p.Z);
                    rangeResidual = (range - d.RangeKm) * Model_.RangeWeightDegPerKm;
                    const double rate = ((state.Velocity[0] - d.ObserverVelocity.X) * p.X +
                                         (state.Velocity[1] - d.ObserverVelocity.Y) * p.Y +
                                         (state.Velocity[2] - d.ObserverVelocity.Z) * p.Z) /
                                        range;
                    rateResidual = (rate - d.RangeRateKmPerS) * Model_.RangeRateWeightDegPerKmPerS;
                }
            }
        }
        double* f = CachedF_.data() + c * k;
        f[0] = east;
        f[1] = north;
        double squares = 0.0;
        int next = 2;
        if (WithRange_) squares += rangeResidual * rangeResidual, f[next++] = rangeResidual;
        if (WithRangeRate_) squares += rateResidual * rateResidual, f[next++] = rateResidual;
        // The direction alone (two components): std::hypot, on which the
        // direction-only sets depend to the last bit.
        CachedErrors_[k] = ManyObservers_ ? std::sqrt(east * east + north * north + squares)
                           : c == 2       ? std::hypot(east, north)
                                          : std::sqrt(east * east + north * north + squares);
    }
    into.X = x;
}

void PointingResiduals::Weighted(const Eigen::VectorXd& x, Eigen::VectorXd& f)
{
    f = Unweighted(x);
    const std::size_t c = static_cast<std::size_t>(Components_);
    double* values = f.data();
    for (std::size_t k = 0; k < SqrtWeights_.size(); ++k)
        for (std::size_t i = 0; i < c; ++i) values[c * k + i] *= SqrtWeights_[k];
}

const std::vector<double>& PointingResiduals::Errors(const Eigen::VectorXd& x)
{
    Unweighted(x);
    return Kept_[0].Errors;
}

Eigen::MatrixXd PointingResiduals::UnweightedJacobian(const Eigen::VectorXd& x)
{
    const Eigen::VectorXd& base = Unweighted(x);  // kept: the shifted points go elsewhere
    Eigen::MatrixXd jacobian(ResidualCount(), ParameterCount);
    Eigen::VectorXd shifted = x;
    for (int j = 0; j < ParameterCount; ++j) {
        shifted[j] = x[j] + DifferenceStep;
        const double step = shifted[j] - x[j];  // the step as represented
        EvaluateInto(shifted, Shifted_);
        jacobian.col(j) = (Shifted_.F - base) / step;
        shifted[j] = x[j];
    }
    return jacobian;
}

void PointingResiduals::WeightRows(Eigen::MatrixXd& jacobian) const
{
    // Column by column (the matrix is stored so), each row by its sample's weight.
    const std::size_t c = static_cast<std::size_t>(Components_);
    for (Eigen::Index j = 0; j < jacobian.cols(); ++j) {
        double* column = jacobian.col(j).data();
        for (std::size_t k = 0; k < SqrtWeights_.size(); ++k)
            for (std::size_t i = 0; i < c; ++i) column[c * k + i] *= SqrtWeights_[k];
    }
}

}  // namespace fitting
