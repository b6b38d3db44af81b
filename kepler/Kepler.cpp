#include "Kepler.h"

namespace kepler {

// Placeholder until the prediction is in.
long double MeanMotionAtEarthRadius = 0.0L;
void InitKepler() { MeanMotionAtEarthRadius = 17.0469L; }
void SetUpOrbit(long double, const KeplerElementSet&, OrbitState&) {}
void PredictPosition(long double, const KeplerElementSet&, const OrbitState&, PredictedPosition&) {}

}  // namespace kepler
