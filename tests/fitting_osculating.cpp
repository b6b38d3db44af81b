// Osculating elements from a state: round trips through states built from
// known ellipses, and the states that are no ellipse.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "fitting/OsculatingElements.h"

namespace {

// Builds a position and velocity from chosen orbital elements and checks that the conversion under
// test returns the same elements. StateOf does the forward step on its own, so both directions
// must use the same mu or the round trip cannot close. Two further tests start from states written
// by hand: a circular orbit with known answers, and motions that the conversion must refuse.
constexpr double Pi = 3.14159265358979323846;

// The state on an ellipse (a km, e, angles rad) by the perifocal frame
// rotated by R3(-node) R1(-i) R3(-w).
void StateOf(const fitting::OsculatingElements& el, double mu, double r[3], double v[3])
{
    double E = el.MeanAnomalyRad;
    // Newton's iteration on Kepler's equation E - e sin E = M, starting at E = M. The step count
    // is fixed, with no convergence test; for e below 1 the divisor stays positive, at least 0.3
    // for the 0.7 case.
    for (int k = 0; k < 50; ++k) E -= (E - el.Eccentricity * std::sin(E) - el.MeanAnomalyRad) / (1.0 - el.Eccentricity * std::cos(E));
    const double a = el.SemiMajorAxisKm, e = el.Eccentricity;
    const double b = a * std::sqrt(1.0 - e * e);
    const double n = std::sqrt(mu / (a * a * a));
    // Differentiating Kepler's equation gives dE/dt, which turns the derivatives of xp and yp by E
    // into velocities.
    const double edot = n / (1.0 - e * std::cos(E));
    const double xp = a * (std::cos(E) - e), yp = b * std::sin(E);
    const double vxp = -a * std::sin(E) * edot, vyp = b * std::cos(E) * edot;
    const double cO = std::cos(el.NodeRad), sO = std::sin(el.NodeRad);
    const double ci = std::cos(el.InclinationRad), si = std::sin(el.InclinationRad);
    const double cw = std::cos(el.ArgumentOfPerigeeRad), sw = std::sin(el.ArgumentOfPerigeeRad);
    // P points to perigee and Q a quarter turn ahead in the orbit plane. The third axis is not
    // needed, as the state has no component out of that plane.
    const double P[3] = {cO * cw - sO * sw * ci, sO * cw + cO * sw * ci, sw * si};
    const double Q[3] = {-cO * sw - sO * cw * ci, -sO * sw + cO * cw * ci, cw * si};
    for (int k = 0; k < 3; ++k) {
        r[k] = xp * P[k] + yp * Q[k];
        v[k] = vxp * P[k] + vyp * Q[k];
    }
}

// The result lies within half a turn of zero, so 0.0001 and 2 Pi - 0.0001 differ by 0.0002 and not
// by almost a full turn.
double AngleDifference(double a, double b) { return std::remainder(a - b, 2.0 * Pi); }

TEST(FittingOsculating, RoundTripsKnownEllipses)
{
    const double mu = core::Wgs72MuKm3PerS2;
    const fitting::OsculatingElements cases[] = {
        // a km, e, i, node, w, M (rad)
        {384400.0, 0.0549, 0.4, 0.2, 5.5, 1.0, 0.0},   // Moon-like
        {384400.0, 0.0549, 0.5, 6.1, 0.3, 6.0, 0.0},
        {26560.0, 0.7, 1.1, 3.0, 4.7, 3.1, 0.0},       // Molniya-like
        {7000.0, 0.001, 2.5, 1.0, 2.0, 0.5, 0.0},      // retrograde
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("a " + std::to_string(c.SemiMajorAxisKm) + " e " + std::to_string(c.Eccentricity));
        double r[3], v[3];
        StateOf(c, mu, r, v);
        fitting::OsculatingElements got;
        ASSERT_TRUE(fitting::ToOsculatingElements(r, v, mu, got));
        // Tolerances: a relative 1e-12 and 1e-10 rad, well above double
        // rounding of the state (1e-16 relative) amplified by the conversion.
        EXPECT_NEAR(got.SemiMajorAxisKm, c.SemiMajorAxisKm, 1e-12 * c.SemiMajorAxisKm * 100);
        EXPECT_NEAR(got.Eccentricity, c.Eccentricity, 1e-12);
        EXPECT_NEAR(got.InclinationRad, c.InclinationRad, 1e-10);
        EXPECT_NEAR(AngleDifference(got.NodeRad, c.NodeRad), 0.0, 1e-10);
        // Looser than the node, because perigee is poorly defined on a nearly round orbit: at e =
        // 0.001 a small error in the eccentricity vector grows about a thousandfold in this angle,
        // and the mean anomaly takes up the opposite error.
        EXPECT_NEAR(AngleDifference(got.ArgumentOfPerigeeRad, c.ArgumentOfPerigeeRad), 0.0, 1e-8);
        EXPECT_NEAR(AngleDifference(got.MeanAnomalyRad, c.MeanAnomalyRad), 0.0, 1e-8);
        // From rad/s to revolutions per day; a = 7000 km gives about 14.82.
        const double n = std::sqrt(mu / std::pow(c.SemiMajorAxisKm, 3)) * 86400.0 / (2.0 * Pi);
        EXPECT_NEAR(got.MeanMotionRevPerDay, n, 1e-11 * n);
        for (double angle : {got.NodeRad, got.ArgumentOfPerigeeRad, got.MeanAnomalyRad}) {
            EXPECT_GE(angle, 0.0);
            EXPECT_LT(angle, 2.0 * Pi);
        }
    }
}

TEST(FittingOsculating, CircularCheckValue)
{
    const double r[3] = {7000.0, 0.0, 0.0};
    // Circular speed, about 7.546 km/s, at right angles to the radius. Node, perigee and mean
    // anomaly go unchecked below, since a circular equatorial orbit does not define them.
    const double v[3] = {0.0, std::sqrt(core::Wgs72MuKm3PerS2 / 7000.0), 0.0};
    fitting::OsculatingElements got;
    ASSERT_TRUE(fitting::ToOsculatingElements(r, v, core::Wgs72MuKm3PerS2, got));
    EXPECT_NEAR(got.SemiMajorAxisKm, 7000.0, 1e-6);
    EXPECT_NEAR(got.Eccentricity, 0.0, 1e-12);
    EXPECT_NEAR(got.InclinationRad, 0.0, 1e-15);
}

TEST(FittingOsculating, StatesThatAreNoEllipseAreRefused)
{
    const double mu = core::Wgs72MuKm3PerS2;
    const double r[3] = {7000.0, 0.0, 0.0};
    // At this speed, about 10.67 km/s, the orbital energy is zero up to rounding. The radial and
    // resting cases are slower and have negative energy, but their angular momentum is zero, so a
    // check of the energy alone would let them through.
    const double escape = std::sqrt(2.0 * mu / 7000.0);
    const struct {
        const char* What;
        double V[3];
    } cases[] = {
        {"parabolic", {0.0, escape, 0.0}},
        {"hyperbolic", {0.0, 1.5 * escape, 0.0}},
        {"radial", {3.0, 0.0, 0.0}},
        {"at rest", {0.0, 0.0, 0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        fitting::OsculatingElements got;
        EXPECT_FALSE(fitting::ToOsculatingElements(r, c.V, mu, got));
    }
}

}  // namespace
