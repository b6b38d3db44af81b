#pragma once
// SGP4/SDP4: the analytic propagator of mean-element sets, near-earth and
// deep-space (lunar-solar terms, 12 h and 24 h resonance), WGS-72 constants,
// improved operation mode. Output in TEME: position km, velocity km/s.

#include "sgp4/ElementSet.h"
#include "sgp4/Sgp4Terms.h"

namespace sgp4 {

// Error codes of the propagator, as the verification run numbers them.
enum Sgp4ErrorCode : int {
    NoError = 0,
    MeanEccentricityOutOfRange = 1,   // mean eccentricity < 0 or >= 1
    MeanMotionNegative = 2,           // mean motion <= 0
    PerturbedEccentricityOutOfRange = 3,
    SemiLatusRectumNegative = 4,
    // 5 (epoch elements sub-orbital) is not raised by this propagator
    SatelliteDecayed = 6,
    NonFiniteState = 7,  // a position or velocity that is not finite (overflow of extreme elements)
};

// One line of text per code ("mean eccentricity out of range", ...).
const char* Sgp4ErrorText(int code);

struct StateVector {
    int Error = NoError;      // when not NoError, Position and Velocity are unset
    double Position[3] = {};  // km, TEME
    double Velocity[3] = {};  // km/s, TEME
};

// The part of SDP4's lunar-solar periodics that depends on the instant
// alone: for the Sun and the Moon, the harmonics f2 = sin^2(f)/2 - 1/4, f3 =
// -sin(f) cos(f)/2 and sin(f) of the body's true anomaly f at that many
// minutes from the epoch. Every set of one epoch shares them, so that a fit
// that propagates many sets of one epoch to the same instants computes them
// once (Sgp4Propagator::PhasesAt); the body's mean anomaly at the epoch and
// the minutes they were computed for travel with them, and a propagator of
// another epoch computes its own.
struct LunarSolarPhases {
    double MeanAnomalyAtEpoch[2] = {};  // rad, as the propagator's epoch gives them
    double Minutes = 0.0;               // from the epoch
    double F2[2] = {}, F3[2] = {}, SinF[2] = {};
    bool Valid = false;                 // false for a near-earth set (no periodics)
};

// Everything initialisation derives from one set. Constructing it does not
// fail: an initialisation error is kept in InitError() and returned by every
// Propagate. Propagate does not change the object, so one propagator may be
// used from several threads.
class Sgp4Propagator {
public:
    explicit Sgp4Propagator(const ElementSet& set);
    // NoError, or why the set cannot be propagated: eccentricity outside
    // [0, 1), mean motion not positive, or an error already at epoch.
    int InitError() const;
    bool IsDeepSpace() const;
    StateVector Propagate(double minutesSinceEpoch) const;
    // The lunar-solar phases at that many minutes from the epoch (Valid
    // false for a near-earth set), and Propagate with them: bit for bit
    // Propagate(minutesSinceEpoch) when they belong to this epoch and
    // instant, which is checked (else they are computed afresh).
    LunarSolarPhases PhasesAt(double minutesSinceEpoch) const;
    StateVector Propagate(double minutesSinceEpoch, const LunarSolarPhases& phases) const;

private:
    // Position and velocity in TEME, or the error code; shared by the
    // constructor (at epoch) and Propagate; phases null or of this epoch
    // and instant.
    StateVector Evaluate(double minutesSinceEpoch, const LunarSolarPhases* phases) const;
    // The state, or NonFiniteState when a component is not finite.
    static StateVector Checked(const StateVector& state);

    terms::EpochElements Epoch_;
    terms::SecularTerms Secular_;
    terms::DeepSpaceTerms Deep_;
    bool DeepSpace_ = false;
    int InitError_ = NoError;
    // (ke / n0'')^(2/3) and ke / that^1.5: the semi-major axis and mean
    // motion of every instant at which neither drag nor the resonance moves
    // them (the same powers as Evaluate takes, once).
    double AxisAtEpoch_ = 0.0;
    double MotionAtEpoch_ = 0.0;
    StateVector AtEpoch_;  // the state at +0 minutes the initialisation evaluates, as Propagate gives it
};

}  // namespace sgp4
