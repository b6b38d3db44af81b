#pragma once
// Planetary ephemeris: mean elements, two-body positions, perturbations.

namespace planets {

// Fills the planetary element tables and clears the EphemerisTables entries
// that no computation writes. Runs once at start-up.
void InitPlanetaryElements();

// Heliocentric and geocentric ecliptic places of Mercury to Neptune for T
// (Julian centuries from 1899 Dec 31 12h); with Full the perturbations too.
// ComputeSun(T) must have run first.
void ComputePlanets(long double T, bool Full);

}  // namespace planets
