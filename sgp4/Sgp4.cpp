// SGP4/SDP4 from Spacetrack Report No. 3 (Hoots & Roehrich 1980) with the
// corrections of AIAA 2006-6753 ("Revisiting Spacetrack Report #3", Vallado,
// Crawford, Hujsak, Kelso): WGS-72 constants, improved operation mode (GMST
// from the IAU 1982 expression, no extra angle wrapping in the Lyddane
// branch), zero epoch offsets of the lunar-solar periodics, the resonance
// integrator restarted from epoch on every call.
//
// Units inside: distances in earth radii (WGS-72), time in minutes, angles in
// rad; elements referred to TEME of epoch. Output in km and km/s, TEME.
//
// The published corrections and guards are tagged "fix:" at their lines, so
// that one grep finds them all. The order of the operations in the formulas
// is kept as published: the verification run is reproduced to 2e-7 km only
// with the same roundings in the sensitive places (epoch, resonance).

#include "sgp4/Sgp4.h"

#include <cmath>

#include "sgp4/Sgp4Parts.h"

namespace sgp4 {

using terms::BodyPeriodics;
using terms::DeepSpaceTerms;
using terms::EpochElements;
using terms::SecularTerms;
using namespace detail;

namespace {

// Greenwich mean sidereal time, IAU 1982 (UT1 taken as UTC), rad in [0, 2pi).
// Given:  julianDay  JD(UT1)
// Check:  JD 2451545.0 gives 67310.54841 s = 4.894961213 rad.
double MeanSiderealTime(double julianDay)
{
    const double t = (julianDay - JulianDay2000) / 36525.0;  // Julian centuries from J2000
    const double seconds =
        -6.2e-6 * t * t * t + 0.093104 * t * t + (876600.0 * 3600.0 + 8640184.812866) * t + 67310.54841;
    double theta = std::fmod(seconds * core::RadiansPerDegree / 240.0, core::TwoPi);
    if (theta < 0.0)
        theta += core::TwoPi;
    return theta;
}

}  // namespace

namespace detail {

// The J3 long-period factors (Sgp4Parts.h).
LongPeriodFactors LongPeriod(double sinI, double cosI)
{
    LongPeriodFactors f;
    if (std::fabs(cosI + 1.0) > RetrogradeGuard)
        f.L = -0.25 * J3OverJ2 * sinI * (3.0 + 5.0 * cosI) / (1.0 + cosI);
    else
        f.L = -0.25 * J3OverJ2 * sinI * (3.0 + 5.0 * cosI) / RetrogradeGuard;
    f.Y = -0.5 * J3OverJ2 * sinI;
    return f;
}

}  // namespace detail

const char* Sgp4ErrorText(int code)
{
    switch (code) {
    case NoError:
        return "no error";
    case MeanEccentricityOutOfRange:
        return "mean eccentricity out of range (< 0 or >= 1)";
    case MeanMotionNegative:
        return "mean motion not positive";
    case PerturbedEccentricityOutOfRange:
        return "perturbed eccentricity out of range (< 0 or > 1)";
    case SemiLatusRectumNegative:
        return "semi-latus rectum negative";
    case 5:
        return "epoch elements sub-orbital";
    case SatelliteDecayed:
        return "satellite decayed (radius below one earth radius)";
    case NonFiniteState:
        return "state not finite (the elements overflow the theory)";
    default:
        return "unknown error code";
    }
}

Sgp4Propagator::Sgp4Propagator(const ElementSet& set)
{
    const double degree = core::RadiansPerDegree;
    const double revPerDayPerRadPerMin = core::MinutesPerDay / core::TwoPi;

    EpochElements& el = Epoch_;
    el.Eccentricity = set.Eccentricity;
    el.Inclination = set.Inclination * degree;
    el.Node = set.RightAscension * degree;
    el.Perigee = set.ArgumentOfPerigee * degree;
    el.MeanAnomaly = set.MeanAnomaly * degree;
    el.BStar = set.BStar;
    const double kozaiMotion = set.MeanMotion / revPerDayPerRadPerMin;  // rad/min

    // fix: the epoch as the published method takes it: the two parts added
    // into one Julian Day (a double, resolution 4.7e-10 d = 40 us), days from
    // 1950 Jan 0.0 from that, and the sidereal time from that again. SDP4's
    // sidereal time and lunar-solar arguments carry these roundings into the
    // positions at the 1e-6 km level (highly eccentric deep-space orbits).
    const SplitJulianDay jd = EpochJulianDay(set);
    el.Days1950 = (jd.Day + jd.Fraction) - JulianDay1950;
    el.SiderealTime = MeanSiderealTime(el.Days1950 + JulianDay1950);

    // Guards before any root or power of a negative number.
    if (!(el.Eccentricity >= 0.0 && el.Eccentricity < 1.0)) {
        InitError_ = MeanEccentricityOutOfRange;
        return;
    }
    if (!(kozaiMotion > 0.0)) {
        InitError_ = MeanMotionNegative;
        return;
    }

    EpochShape shape;
    shape.E = el.Eccentricity;
    shape.E2 = shape.E * shape.E;
    shape.Beta2 = 1.0 - shape.E2;
    shape.Beta = std::sqrt(shape.Beta2);
    shape.CosI = std::cos(el.Inclination);
    shape.CosI2 = shape.CosI * shape.CosI;
    shape.SinI = std::sin(el.Inclination);
    el.MeanMotion = BrouwerMeanMotion(kozaiMotion, shape);
    shape.N = el.MeanMotion;
    shape.A = std::pow(Ke() / shape.N, TwoThirds);
    AxisAtEpoch_ = shape.A;
    MotionAtEpoch_ = Ke() / std::pow(AxisAtEpoch_, 1.5);

    DensityModel density;
    Secular_ = NearEarthTerms(el, shape, density);

    // Deep space: periods of 225 minutes and longer.
    if (core::TwoPi / shape.N >= 225.0) {
        DeepSpace_ = true;
        Secular_.Simplified = true;
        SetLunarSolarTerms(el, shape, Deep_);
        SetResonanceTerms(el, Secular_, shape, Deep_);
    }
    if (!Secular_.Simplified)
        SetDragPolynomials(Secular_, shape, density);

    // An error already at epoch makes the set unusable.
    AtEpoch_ = Checked(Evaluate(0.0, nullptr));
    InitError_ = AtEpoch_.Error;
}

int Sgp4Propagator::InitError() const { return InitError_; }

bool Sgp4Propagator::IsDeepSpace() const { return DeepSpace_; }

StateVector Sgp4Propagator::Propagate(double minutesSinceEpoch) const
{
    if (InitError_ != NoError) {
        StateVector failed;
        failed.Error = InitError_;
        return failed;
    }
    if (minutesSinceEpoch == 0.0 && !std::signbit(minutesSinceEpoch)) return AtEpoch_;
    return Checked(Evaluate(minutesSinceEpoch, nullptr));
}

LunarSolarPhases Sgp4Propagator::PhasesAt(double minutesSinceEpoch) const
{
    if (!DeepSpace_ || InitError_ != NoError) return LunarSolarPhases{};
    return LunarSolarPhasesAt(Deep_, minutesSinceEpoch);
}

StateVector Sgp4Propagator::Propagate(double minutesSinceEpoch, const LunarSolarPhases& phases) const
{
    if (InitError_ != NoError) {
        StateVector failed;
        failed.Error = InitError_;
        return failed;
    }
    if (minutesSinceEpoch == 0.0 && !std::signbit(minutesSinceEpoch)) return AtEpoch_;
    const bool ours = phases.Valid && phases.Minutes == minutesSinceEpoch &&
                      phases.MeanAnomalyAtEpoch[0] == Deep_.Bodies[0].MeanAnomalyAtEpoch &&
                      phases.MeanAnomalyAtEpoch[1] == Deep_.Bodies[1].MeanAnomalyAtEpoch;
    return Checked(Evaluate(minutesSinceEpoch, ours ? &phases : nullptr));
}

// Guard: elements far outside any orbit (a huge mean motion or drag term)
// overflow to inf or NaN without meeting any of the theory's own tests; such a
// state is an error, never a result.
StateVector Sgp4Propagator::Checked(const StateVector& state)
{
    if (state.Error != NoError) return state;
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(state.Position[i]) || !std::isfinite(state.Velocity[i])) {
            StateVector failed;
            failed.Error = NonFiniteState;
            return failed;
        }
    }
    return state;
}

StateVector Sgp4Propagator::Evaluate(double t, const LunarSolarPhases* phases) const
{
    const double ke = Ke();
    const EpochElements& el = Epoch_;
    const SecularTerms& s = Secular_;
    StateVector out;

    // Secular gravity and drag.
    const double meanAnomalyDf = el.MeanAnomaly + s.MeanAnomalyRate * t;
    const double perigeeDf = el.Perigee + s.PerigeeRate * t;
    const double nodeDf = el.Node + s.NodeRate * t;
    double perigee = perigeeDf;
    double meanAnomaly = meanAnomalyDf;
    const double t2 = t * t;
    double node = nodeDf + s.NodeDragRate * t2;
    double axisFactor = 1.0 - s.C1 * t;       // (a / a0)^(1/2) under drag
    double eccDrag = el.BStar * s.C4 * t;     // decrease of e under drag
    double longitudeDrag = s.T2 * t2;         // increase of L under drag, in units of n0
    if (!s.Simplified) {
        const double perigeeShift = s.PerigeeDragFactor * t;
        const double root = 1.0 + s.Eta * std::cos(meanAnomalyDf);
        const double anomalyShift = s.AnomalyDragFactor * (root * root * root - s.Delta0);
        const double shift = perigeeShift + anomalyShift;
        meanAnomaly = meanAnomalyDf + shift;
        perigee = perigeeDf - shift;
        const double t3 = t2 * t;
        const double t4 = t3 * t;
        axisFactor = axisFactor - s.D2 * t2 - s.D3 * t3 - s.D4 * t4;
        eccDrag = eccDrag + el.BStar * s.C5 * (std::sin(meanAnomaly) - s.SinM0);
        longitudeDrag = longitudeDrag + s.T3 * t3 + t4 * (s.T4 + t * s.T5);
    }

    double n = el.MeanMotion;
    double e = el.Eccentricity;
    double incl = el.Inclination;
    if (DeepSpace_) {
        // Lunar-solar secular terms, then the resonance.
        const DeepSpaceTerms& d = Deep_;
        e = e + d.EccentricityRate * t;
        incl = incl + d.InclinationRate * t;
        perigee = perigee + d.PerigeeRate * t;
        node = node + d.NodeRate * t;
        meanAnomaly = meanAnomaly + d.MeanAnomalyRate * t;
        if (d.Resonance != 0) {
            const double theta = Mod2Pi(el.SiderealTime + t * EarthRotation);  // GMST at t
            const ResonanceState state = IntegrateResonance(el, s, d, t);
            if (d.Resonance == 1)
                meanAnomaly = state.Lambda - node - perigee + theta;
            else
                meanAnomaly = state.Lambda - 2.0 * node + 2.0 * theta;
            // n0 plus the resonant change, as the published grouping rounds it.
            n = el.MeanMotion + (state.MeanMotion - el.MeanMotion);
        }
    }

    if (n <= 0.0) {
        out.Error = MeanMotionNegative;
        return out;
    }
    PerturbedElements p;
    // The powers of the epoch's mean motion are kept from the initialisation.
    p.A = (n == el.MeanMotion ? AxisAtEpoch_ : std::pow(ke / n, TwoThirds)) * axisFactor * axisFactor;
    p.N = p.A == AxisAtEpoch_ ? MotionAtEpoch_ : ke / std::pow(p.A, 1.5);
    e = e - eccDrag;
    // fix: tolerance of the eccentricity test, so that drag round-off near
    // e = 0 is no error.
    if (e >= 1.0 || e < -0.001) {
        out.Error = MeanEccentricityOutOfRange;
        return out;
    }
    // fix: floor of e against a division by zero.
    if (e < 1.0e-6)
        e = 1.0e-6;
    meanAnomaly = meanAnomaly + el.MeanMotion * longitudeDrag;
    double meanLongitude = meanAnomaly + perigee + node;
    node = Mod2Pi(node);
    perigee = Mod2Pi(perigee);
    meanLongitude = Mod2Pi(meanLongitude);
    meanAnomaly = Mod2Pi(meanLongitude - perigee - node);

    p.E = e;
    p.Inclination = incl;
    p.Perigee = perigee;
    p.Node = node;
    p.MeanAnomaly = meanAnomaly;
    if (!DeepSpace_)
        return OsculatingState(p, std::sin(p.Inclination), std::cos(p.Inclination), s.LongPeriodL, s.LongPeriodY,
                               s.Con41, s.X1mth2, s.X7thm1);

    const LunarSolarPhases own = phases ? LunarSolarPhases{} : LunarSolarPhasesAt(Deep_, t);
    double sinI, cosI;
    AddLunarSolarPeriodics(Deep_, phases ? *phases : own, p.E, p.Inclination, p.Perigee, p.Node, p.MeanAnomaly,
                           sinI, cosI);
    // fix: a negative inclination is reflected.
    if (p.Inclination < 0.0) {
        p.Inclination = -p.Inclination;
        p.Node = p.Node + core::Pi;
        p.Perigee = p.Perigee - core::Pi;
        sinI = std::sin(p.Inclination);
        cosI = std::cos(p.Inclination);
    }
    if (p.E < 0.0 || p.E > 1.0) {
        out.Error = PerturbedEccentricityOutOfRange;
        return out;
    }
    // The J3 factors and inclination functions for the perturbed inclination.
    const LongPeriodFactors longPeriod = LongPeriod(sinI, cosI);
    const double cosI2 = cosI * cosI;
    return OsculatingState(p, sinI, cosI, longPeriod.L, longPeriod.Y, 3.0 * cosI2 - 1.0, 1.0 - cosI2,
                           7.0 * cosI2 - 1.0);
}

}  // namespace sgp4
