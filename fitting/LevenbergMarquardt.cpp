#include "fitting/LevenbergMarquardt.h"

#include <unsupported/Eigen/NonLinearOptimization>

namespace fitting {

namespace {

// The functor Eigen's Levenberg-Marquardt calls: the weighted residuals, and
// their Jacobian by forward differences or the problem's frozen one.
class ResidualFunctor {
public:
    explicit ResidualFunctor(PointingResiduals& problem) : Problem_(problem) {}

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
    PointingResiduals& Problem_;
};

}  // namespace

void Minimise(PointingResiduals& problem, Eigen::VectorXd& x, int maxEvaluations)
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

}  // namespace fitting
