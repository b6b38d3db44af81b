#pragma once
// Least squares of a set's pointing residuals with Eigen's
// Levenberg-Marquardt (MINPACK's lmder). Library-internal to fitting.

#include <Eigen/Core>

#include "fitting/PointingResiduals.h"

namespace fitting {

// Moves x (PointingResiduals' six parameters) to the least-squares solution
// of the problem's weighted residuals, with at most maxEvaluations residual
// evaluations. The Jacobian is the problem's frozen one when it has one,
// else formed by forward differences.
void Minimise(PointingResiduals& problem, Eigen::VectorXd& x, int maxEvaluations);

}  // namespace fitting
