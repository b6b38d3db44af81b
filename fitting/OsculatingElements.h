#pragma once
// Osculating Keplerian elements of a two-body orbit from one position and
// velocity, in the frame they are given in.

#include "core/Units.h"

namespace fitting {

// WGS-72 gravitational parameter of the Earth, the constant of SGP4/SDP4.

struct OsculatingElements {
    double SemiMajorAxisKm = 0.0;
    double Eccentricity = 0.0;        // [0, 1) for a bound orbit
    double InclinationRad = 0.0;      // [0, pi]
    double NodeRad = 0.0;             // right ascension of the ascending node, [0, 2pi)
    double ArgumentOfPerigeeRad = 0.0;// [0, 2pi)
    double MeanAnomalyRad = 0.0;      // [0, 2pi)
    double MeanMotionRevPerDay = 0.0; // sqrt(mu / a^3)
};

// ToOsculatingElements: the ellipse through one state.
// Given:  positionKm     km, any inertial frame (TEME for a set)
//         velocityKmPerS km/s, same frame
//         muKm3PerS2     gravitational parameter
// Reads and writes no global state.
// Returns false (elements unset) for an orbit that is not an ellipse
// (e >= 1) or a state of zero angular momentum.
// Check: r = (7000, 0, 0) km, v = (0, 7.546, 0) km/s with mu 398600.8 is
//        very nearly circular, a = 7000.0 km within 1 km, i = 0.
bool ToOsculatingElements(const double positionKm[3], const double velocityKmPerS[3], double muKm3PerS2,
                          OsculatingElements& elements);

}  // namespace fitting
