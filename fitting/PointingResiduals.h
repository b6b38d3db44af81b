#pragma once
// The residuals a Moon set is fitted on: per truth sample the predicted
// direction's offset from the true one (two components, degrees), and
// optionally the range error or the range-rate error scaled to degrees,
// all seen from an observer: the Earth's centre, or a station on the
// ground (tracking::StationInTeme). Library-internal to fitting (Eigen).

#include <optional>
#include <vector>

#include <Eigen/Core>

#include "sgp4/ElementSet.h"
#include "sgp4/Sgp4.h"
#include "fitting/FitObjective.h"
#include "fitting/SpanTruth.h"
#include "tracking/Station.h"

namespace fitting {

// What the residuals compare, and how the range and range-rate errors
// count against the direction.
struct ResidualModel {
    FitObjective Objective = FitObjective::Direction;
    std::optional<tracking::Station> Site;  // topocentric from there; none: geocentric
    // Topocentric from each of these stations while the true Moon is at or
    // above 0 deg of elevation there, one sample per station and instant
    // (with Site empty; none: as Site says).
    std::vector<tracking::Station> Stations;
    double RangeWeightDegPerKm = 0.0;       // a range error of 1 km counts as this many degrees
    double RangeRateWeightDegPerKmPerS = 0.0;  // a range-rate error of 1 km/s counts as this many degrees
};

// The six mean elements as the solver varies them: x0 = ln(n / n0), x1 =
// e cos w, x2 = e sin w, x3 = i, x4 = node, x5 = M + w (rad). Eccentricity
// and perigee as a vector keep the problem regular for any e; the mean
// longitude takes the along-track error that M and w share.
inline constexpr int ParameterCount = 6;

class PointingResiduals {
public:
    // The samples of `truth` at the given indices, measured for `model`.
    PointingResiduals(const sgp4::ElementSet& start, const SpanTruth& truth, const std::vector<std::size_t>& indices,
                      const ResidualModel& model);

    int SampleCount() const { return static_cast<int>(Samples_.size()); }
    int ComponentsPerSample() const { return Components_; }
    int ResidualCount() const { return Components_ * SampleCount(); }
    long Propagations() const { return Propagations_; }

    Eigen::VectorXd StartParameters() const;
    sgp4::ElementSet ToSet(const Eigen::VectorXd& x) const;

    // Weights of the samples (every component of a sample shares one); the
    // residuals are multiplied by their square roots.
    void SetWeights(const std::vector<double>& weights);

    // The unweighted residuals at x, degrees, ComponentsPerSample() per
    // sample: the predicted direction's offset from the true one toward east
    // and north (their squares add to the squared angle between the
    // directions), then the scaled range or range-rate error (predicted
    // minus true). The residuals of the last two points asked for are kept
    // (the Jacobian's shifted points are not among them), so that asking
    // again at one of them (as the solver does for the Jacobian and after a
    // refused step, and the reweighting for the errors) costs nothing.
    const Eigen::VectorXd& Unweighted(const Eigen::VectorXd& x);
    void Weighted(const Eigen::VectorXd& x, Eigen::VectorXd& f);

    // Every sample's combined error at x: the root sum of squares of its
    // residuals, degrees.
    const std::vector<double>& Errors(const Eigen::VectorXd& x);

    // The Jacobian of the unweighted residuals by forward differences (six
    // evaluations besides the one at x, which is usually kept already).
    Eigen::MatrixXd UnweightedJacobian(const Eigen::VectorXd& x);
    void WeightRows(Eigen::MatrixXd& jacobian) const;

    // A Jacobian the reweighting rounds keep instead of forming new ones
    // (empty: every Jacobian is formed by differences). Near the solution
    // it changes too little over the rounds to matter for the steps, and
    // the residuals themselves are always evaluated afresh.
    Eigen::MatrixXd FrozenJacobian;

private:
    struct Vector3 {
        double X = 0.0, Y = 0.0, Z = 0.0;
    };
    // One truth sample as the residuals use it: the minutes from the epoch,
    // the observer's position and velocity, the true topocentric direction
    // with two unit vectors across it (east, north), the true range and
    // range rate.
    struct Sample {
        std::size_t Time = 0;  // index into Minutes_: the instant's propagation serves every station
        double MinutesFromEpoch = 0.0;
        Vector3 Observer, ObserverVelocity;
        Vector3 Toward, East, North;
        double RangeKm = 0.0, RangeRateKmPerS = 0.0;
    };

    sgp4::ElementSet Base_;
    double N0_;
    ResidualModel Model_;
    bool WithRange_ = false, WithRangeRate_ = false;
    bool ManyObservers_ = false;  // the stations over the Earth: the small-angle residuals
    int Components_ = 2;
    std::vector<Sample> Samples_;
    std::vector<double> Minutes_;                // the distinct instants, minutes from the epoch, in order
    std::vector<sgp4::StateVector> States_;      // their propagation at the point last evaluated
    // SDP4's lunar-solar phases at those instants: the epoch is the start
    // set's for every point, so that the first propagator's serve all.
    std::vector<sgp4::LunarSolarPhases> Phases_;
    std::vector<double> SqrtWeights_;
    long Propagations_ = 0;
    // A point's residuals and errors; Kept_[0] the last point asked for,
    // Kept_[1] the one before.
    struct Evaluation {
        Eigen::VectorXd X;
        Eigen::VectorXd F;
        std::vector<double> Errors;
    };
    // The residuals and errors at x, into `into` (X set last).
    void EvaluateInto(const Eigen::VectorXd& x, Evaluation& into);
    Evaluation Kept_[2];
    Evaluation Shifted_;  // the Jacobian's shifted points, not kept
};

}  // namespace fitting
