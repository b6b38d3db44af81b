#include "Planets.h"

#include "EphemerisTables.h"

namespace planets {

// Placeholder until the planetary theory is in.
void InitPlanetaryElements() {}
void ComputePlanets(long double, bool) {}

}  // namespace planets
