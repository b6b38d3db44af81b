/*
 * Predicts a right ascension and declination from Kepler elements by two-body motion, with the
 * node and perigee moving linearly in time. SetUpOrbit condenses the elements into an OrbitState,
 * and PredictPosition combines both, going from mean anomaly through Kepler's equation and true
 * anomaly to a direction on the sky. InitKepler has to run before SetUpOrbit, since the shared
 * MeanMotionAtEarthRadius is zero until then.
 */
#include "kepler/Kepler.h"

#include <cmath>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "astro/Coordinates.h"

namespace kepler {

long double MeanMotionAtEarthRadius;

void InitKepler() { MeanMotionAtEarthRadius = 17.0469L; }

namespace {

constexpr long double NodeRateFactor = 0.174183859L;     // rad/day, 9.98 deg/day
constexpr long double PerigeeRateFactor = 0.087266463L;  // rad/day, 5.0 deg/day
constexpr long double NewtonTolerance = 1e-14L;          // rad

// Days from the epoch to T; negative before the epoch.
long double DaysSinceEpoch(long double T, const OrbitState& state)
{
    return astro::StartValues.DaysPerCentury * (T - state.EpochCenturies);
}

// The fraction of a revolution, with the sign of r: r - Int(r).
long double FractionOfRevolution(long double r) { return r - std::trunc(r); }

}  // namespace

long double EpochCenturiesOf(const KeplerElementSet& elements)
{
    // Counting from day 0 lets EpochDay be added as it stands: 32.5 falls on 1 February at 12h.
    const astro::JulianDay JD0 = astro::DateToJulianDay(0, 1, elements.EpochYear) + elements.EpochDay;
    return astro::CenturiesSince1900(JD0);
}

void SetUpOrbit(long double T, const KeplerElementSet& elements, OrbitState& state)
{
    state.EpochCenturies = EpochCenturiesOf(elements);
    const long double dt = DaysSinceEpoch(T, state);
    // The mean motion changes linearly, so its average is the value at half of dt, while n below
    // is the value at T. With 2 rev/day, a rate of 0.1 and dt = 10 the average is 2.5 and n is 3.
    state.AverageMeanMotion = elements.MeanMotion + elements.DecayRate * dt / 2.0L;
    const long double n = elements.MeanMotion + elements.DecayRate * dt;
    // Kepler's third law: the semi-major axis goes as n to the power -2/3, so an n of one eighth
    // of the reference gives rho = 4.
    const long double rho = astro::Power(MeanMotionAtEarthRadius / n, 2.0L / 3.0L);  // Earth radii
    const long double e = elements.Eccentricity;
    const long double w = 1.0L - e * e;
    const long double q = w * w * astro::Power(rho, 3.5L);
    const long double cosI = std::cos(elements.Inclination);
    state.NodeRate = -NodeRateFactor * cosI / q;
    state.PerigeeRate = PerigeeRateFactor * (5.0L * (cosI * cosI) - 1.0L) / q;  // 5 cos^2 i, the square first
}

long double SolveKeplerFixedPoint(long double M, long double e, long double tolerance)
{
    long double E = M;
    long double previous = 0.0L;
    while (std::fabs(previous - E) > tolerance) {
        previous = E;
        E = M + e * std::sin(E);
    }
    return E;
}

long double SolveKeplerNewton(long double M, long double e)
{
    long double E = M;
    long double step;
    do {
        // For e < 1 the divisor is at least 1 - e and cannot reach zero. M = 0.5, e = 0.055 moves
        // E to about 0.52771 in the first round.
        const long double ENew = E + ((M + e * std::sin(E)) - E) / (1.0L - e * std::cos(E));
        step = ENew - E;
        E = ENew;
    } while (std::fabs(step) >= NewtonTolerance);
    return E;
}

long double MeanAnomalyAt(long double T, const KeplerElementSet& elements, const OrbitState& state)
{
    const long double r = state.AverageMeanMotion * DaysSinceEpoch(T, state);  // revolutions since epoch
    // Whole turns are dropped before the product with 2pi, so a long span costs no digits of the
    // angle: r = 27.25 adds a quarter turn, r = -0.25 takes one away.
    return astro::NormalizeAngle(elements.MeanAnomaly + astro::StartValues.TwoPi * FractionOfRevolution(r));
}

long double TrueAnomaly(long double E, long double e)
{
    // At E = pi the guard of Tan gives an arc tangent of pi/2, so nu = pi.
    long double nu = 2.0L * std::atan(astro::Tan(E / 2.0L) * std::sqrt((1.0L + e) / (1.0L - e)));
    // The doubled arc tangent lies between -pi and pi, so the second half of the orbit comes out
    // negative. E = 3pi/2 with e = 0 gives -pi/2 here and 3pi/2 after the shift.
    if (nu < 0.0L) nu = nu + astro::StartValues.TwoPi;
    return nu;
}

// T may differ from the set-up time, but the averaged mean motion in state belongs to that time.
// One state therefore serves several instants exactly only while DecayRate is zero.
void PredictPosition(long double T, const KeplerElementSet& elements, const OrbitState& state,
                     PredictedPosition& position)
{
    const long double dt = DaysSinceEpoch(T, state);
    const long double Omega = astro::NormalizeAngle(elements.Raan + state.NodeRate * dt);
    const long double omega = astro::NormalizeAngle(elements.PerigeeArgument + state.PerigeeRate * dt);
    const long double M = MeanAnomalyAt(T, elements, state);
    const long double e = elements.Eccentricity;
    const long double nu = TrueAnomaly(SolveKeplerNewton(M, e), e);

    const long double u = nu + omega;  // argument of latitude
    const long double sinI = std::sin(elements.Inclination);
    const long double cosI = std::cos(elements.Inclination);
    position.Declination = astro::ArcSin(sinI * std::sin(u));

    long double distance, longitudeFromNode, latitude;
    // The vector has unit length and its x axis points to the ascending node, so the longitude it
    // yields is counted from the node and Omega must still be added.
    astro::RectangularToSpherical(std::cos(u), cosI * std::sin(u), sinI * std::sin(u), distance,
                                  longitudeFromNode, latitude);
    position.RightAscension = astro::NormalizeAngle(Omega + longitudeFromNode);
}

}  // namespace kepler
