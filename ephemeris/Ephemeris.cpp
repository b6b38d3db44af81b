#include "Ephemeris.h"

#include "Planets.h"

namespace ephemeris {

// Placeholder drivers until the solar and lunar theories are in.
void InitEphemeris() { planets::InitPlanetaryElements(); }
void ComputeSunAndMoon(long double, bool) {}
void ComputeAllBodies(long double T, bool Full) { planets::ComputePlanets(T, Full); }
void ConvertAllToEquatorial() {}

}  // namespace ephemeris
