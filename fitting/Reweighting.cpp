/*
 * Refits the elements in rounds, each weighting samples by their past errors, so that the largest
 * error shrinks rather than the mean square. Both entry points share the loop and differ in the
 * Jacobian they leave in the problem for Minimise. The last weights stay set in the problem
 * afterwards.
 */
#include "fitting/Reweighting.h"

#include <algorithm>
#include <vector>

#include "fitting/LevenbergMarquardt.h"

namespace fitting {

namespace {

// Residual evaluations one reweighting round may take: the solver's start
// (kept from the round before) and a few steps with the frozen Jacobian.
constexpr int RefineRoundEvaluations = 6;

double MaxOf(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

}  // namespace

namespace {

Eigen::VectorXd Reweight(PointingResiduals& problem, const Eigen::VectorXd& start, int rounds, int evaluations)
{
    Eigen::VectorXd x = start;
    Eigen::VectorXd best = start;
    std::vector<double> errors = problem.Errors(x);
    double bestMax = MaxOf(errors);
    std::vector<double> weights(errors.size(), 1.0);
    for (int round = 0; round < rounds; ++round) {
        double sum = 0.0;
        // Weights accumulate over rounds, so a zero error drops its sample for good. Errors 1 and
        // 3 at weight 1 sum to 4, and scale 0.5 gives 0.5 and 1.5.
        for (std::size_t k = 0; k < weights.size(); ++k) sum += weights[k] *= errors[k];
        if (!(sum > 0.0)) break;
        const double scale = static_cast<double>(weights.size()) / sum;  // mean weight 1
        for (double& w : weights) w *= scale;
        problem.SetWeights(weights);
        Minimise(problem, x, evaluations);
        errors = problem.Errors(x);
        const double max = MaxOf(errors);
        // A round may raise the largest error, so x moves on while best holds.
        if (max < bestMax) {
            bestMax = max;
            best = x;
        }
    }
    return best;
}

}  // namespace

Eigen::VectorXd ReweightTowardMinimax(PointingResiduals& problem, const Eigen::VectorXd& start, int rounds)
{
    problem.FrozenJacobian = problem.UnweightedJacobian(start);
    return Reweight(problem, start, rounds, RefineRoundEvaluations);
}

Eigen::VectorXd ReweightWithFreshJacobians(PointingResiduals& problem, const Eigen::VectorXd& start, int rounds,
                                           int evaluations)
{
    // Drops any matrix an earlier ReweightTowardMinimax left behind.
    problem.FrozenJacobian.resize(0, 0);
    return Reweight(problem, start, rounds, evaluations);
}

}  // namespace fitting
