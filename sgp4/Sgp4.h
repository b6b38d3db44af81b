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

private:
    // Position and velocity in TEME, or the error code; shared by the
    // constructor (at epoch) and Propagate.
    StateVector Evaluate(double minutesSinceEpoch) const;
    // The state, or NonFiniteState when a component is not finite.
    static StateVector Checked(const StateVector& state);

    terms::EpochElements Epoch_;
    terms::SecularTerms Secular_;
    terms::DeepSpaceTerms Deep_;
    bool DeepSpace_ = false;
    int InitError_ = NoError;
};

}  // namespace sgp4
