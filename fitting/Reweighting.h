#pragma once
// Lawson's iteratively reweighted least squares: a step from the
// least-squares solution toward the one of the smallest largest error.
// Library-internal to fitting.

#include <Eigen/Core>

#include "fitting/PointingResiduals.h"

namespace fitting {

// Starting from the least-squares solution x, each round multiplies a
// sample's weight by its combined error (PointingResiduals::Errors) and
// solves again; the rounds keep the Jacobian at x, so that a round costs
// only the evaluations of its few solver steps. Returns the parameters of
// the round with the lowest largest error (x itself when no round lowers
// it). Leaves the problem's weights and frozen Jacobian set.
Eigen::VectorXd ReweightTowardMinimax(PointingResiduals& problem, const Eigen::VectorXd& x, int rounds);

// The same rounds with a fresh Jacobian at every solver step and at most
// `evaluations` residual evaluations a round: far from the least-squares
// point (the worst station's direction from a set fitted geocentrically)
// the frozen Jacobian and a linear model both lead astray, since one day's
// arc leaves combinations of the elements along which the errors bend.
// Leaves the problem's weights set and no frozen Jacobian.
Eigen::VectorXd ReweightWithFreshJacobians(PointingResiduals& problem, const Eigen::VectorXd& x, int rounds,
                                           int evaluations);

}  // namespace fitting
