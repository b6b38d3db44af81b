#pragma once
// Periodic perturbations of the planets: corrections to the mean elements
// before Kepler's equation is solved, and to the heliocentric place after.

#include "ephemeris/EphemerisTables.h"
#include "planets/JupiterSaturn.h"
#include "planets/UranusNeptune.h"

namespace planets {

// Corrections to the heliocentric ecliptic place (mean equinox of date).
struct HeliocentricCorrections {
    long double DeltaLongitude;  // rad, added to HelioLongitude
    long double DeltaLatitude;   // rad, added to HelioLatitude
    long double DeltaDistance;   // AU, added to HelioDistance
};

// Corrections to the mean elements of one planet at one instant.
struct MeanElementCorrections {
    long double DeltaMeanLongitude;  // rad, added to L'
    long double DeltaMeanAnomaly;    // rad, added to M'
    long double DeltaEccentricity;   // added to e'
    long double DeltaSemiMajorAxis;  // AU, added to a'
    // Heliocentric corrections that Saturn's, Uranus's and Neptune's series
    // yield together with their mean-element corrections; the second stage
    // hands them on unchanged. Zero for the other planets.
    HeliocentricCorrections CarriedHeliocentric;
};

// The argument records of the outer planets' series at one instant. They
// depend on T alone, so that ComputePlanets forms them once for all four
// planets; Uranus's record takes its shared parts from Jupiter and Saturn's,
// Neptune's from Uranus's.
struct OuterPlanetArguments {
    JupiterSaturnArgumentRecord JupiterSaturn;
    UranusArgumentRecord Uranus;
    NeptuneArgumentRecord Neptune;
};

// The records for T (Julian centuries from 1899 Dec 31 12h).
OuterPlanetArguments ComputeOuterPlanetArguments(long double T);

// What the perturbation terms read of the other bodies, by BodyIndex: the
// unperturbed mean anomalies (rad; [Sun] is the Sun's, which serves as the
// Earth's) and eccentricities of stage 1 of ComputePlanets for the current T.
struct UnperturbedElements {
    long double MeanAnomaly[ephemeris::BodyCount];
    long double OrbitEccentricity[ephemeris::BodyCount];
};

// The stages for explicit inputs: pure functions of their arguments, which
// read and write no global state.
MeanElementCorrections ComputeMeanElementPerturbations(ephemeris::BodyIndex k, long double T,
                                                       const OuterPlanetArguments& outer,
                                                       const UnperturbedElements& unperturbed);
HeliocentricCorrections ComputeHeliocentricPerturbations(ephemeris::BodyIndex k,
                                                         const MeanElementCorrections& corrections,
                                                         const UnperturbedElements& unperturbed);

// The MeanAnomaly and OrbitEccentricity entries of EphemerisTables: the
// inputs of the stages below, which read the tables.
UnperturbedElements UnperturbedElementsInTables();

// The stages as ComputePlanets' façade uses them, reading their inputs from
// EphemerisTables.
//
// First stage for planet k (Mercury to Neptune) at T (Julian centuries from
// 1899 Dec 31 12h), with outer = ComputeOuterPlanetArguments(T).
// Reads: MeanAnomaly[Sun], [Mars], [Jupiter] (Mars); OrbitEccentricity[k]
//        (Jupiter to Neptune), all as stage 1 of ComputePlanets(T) stored them.
MeanElementCorrections ComputeMeanElementPerturbations(ephemeris::BodyIndex k, long double T,
                                                       const OuterPlanetArguments& outer);

// The same, forming the argument records itself.
MeanElementCorrections ComputeMeanElementPerturbations(ephemeris::BodyIndex k, long double T);

// Second stage for planet k, given the first stage's result for the same k
// in the same ComputePlanets call.
// Reads: MeanAnomaly[Sun], [Mercury], [Venus], [Mars], [Jupiter].
HeliocentricCorrections ComputeHeliocentricPerturbations(ephemeris::BodyIndex k,
                                                         const MeanElementCorrections& corrections);

// DeltaMeanLongitude - B / e: the mean-anomaly correction of the outer
// planets from their mean-longitude correction and PerihelionTerm B (e times
// the correction of the longitude of perihelion, rad), with e the planet's
// unperturbed eccentricity (stage 1).
long double MeanAnomalyCorrection(long double deltaMeanLongitude, long double perihelionTerm, long double e);

// The first stages of the outer planets (JupiterSaturn.cpp, UranusNeptune.cpp);
// e is the planet's unperturbed eccentricity (stage 1).
MeanElementCorrections JupiterMeanElementPerturbations(const JupiterSaturnArgumentRecord& a, long double e);
MeanElementCorrections SaturnMeanElementPerturbations(const JupiterSaturnArgumentRecord& a, long double e);
MeanElementCorrections UranusMeanElementPerturbations(const UranusArgumentRecord& a, long double e);
MeanElementCorrections NeptuneMeanElementPerturbations(const NeptuneArgumentRecord& a, long double e);

}  // namespace planets
