#pragma once
// Solar theory: geometric geocentric Sun, ecliptic and mean equinox of date
// (no aberration, no nutation), and the mean obliquity of date.

#include "astro/Angles.h"
#include "ephemeris/Places.h"

namespace ephemeris {

// Coefficients of the solar theory, rad unless noted. L0, L1 and M1 are
// degree values converted at full extended precision; the others are the
// radian values as they stand.
struct SolarTheory {
    // Mean longitude L = L0 + L1 T + L2 T^2.
    static constexpr long double L0 = astro::DegToRad(279.69668L);
    static constexpr long double L1 = astro::DegToRad(36000.76892L);
    static constexpr long double L2 = 0.00000527962L;
    // Mean anomaly M = M0 + M1 T + M2 T^2 + M3 T^3 (both higher terms added).
    static constexpr long double M0 = 6.25658352219465L;
    static constexpr long double M1 = astro::DegToRad(35999.04975L);
    static constexpr long double M2 = 0.000002617993L;
    static constexpr long double M3 = 5.759586e-8L;
    // Equation of the centre.
    static constexpr long double C10 = 0.03350089686L;
    static constexpr long double C11 = 0.000083531458L;  // as-is: 0.004786 deg, not 0.004789 deg
    static constexpr long double C12 = 2.4435e-7L;
    static constexpr long double C20 = 0.00035419712L;  // as-is: 0.020294 deg, not 0.020094 deg
    static constexpr long double C21 = 0.00000174533L;
    static constexpr long double C3 = 0.0000051138L;
    // Eccentricity of the Earth's orbit (pure numbers).
    static constexpr long double E0 = 0.01675104L;
    static constexpr long double E1 = 0.0000418L;
    static constexpr long double E2 = 1.26e-7L;
    // Mean obliquity of date.
    static constexpr long double Eps0 = 0.409319747L;
    static constexpr long double Eps1 = 0.000227110969L;
    static constexpr long double Eps2 = 2.86234e-8L;
    static constexpr long double Eps3 = 8.779e-9L;
};

// SolarArgumentsAt: the work values of the other theories for one instant,
// without the Sun's place (its equation of the centre and radius vector).
// Given:  T  Julian centuries from 1899 Dec 31 12h (any real)
// Returns T^2, T^3, the Sun's mean longitude and mean anomaly rad [0, 2pi)
// and the mean obliquity of date rad. Reads and writes no global state; any
// thread may call it. Check value: T = 0.922778918548939 (JD 2448724.5)
// gives M = 1.7041422, Obliquity 0.40911016.
SolarArguments SolarArgumentsAt(long double T);

// SunAt: the Sun for one instant, with SolarArgumentsAt(T).
// Given:  T  Julian centuries from 1899 Dec 31 12h (any real)
// Returns the true longitude rad [0, 2pi), the radius vector R AU, the
// eccentricity of the Earth's orbit and the Earth's heliocentric longitude
// (true longitude + pi, reduced). Reads and writes no global state. Check
// value: T = 0.922778918548939 gives true longitude 0.38990631, R = 1.0024955 AU.
SunRecord SunAt(long double T);

// The tables' side of the façade ---------------------------------------

// ComputeSolarArguments: stores SolarArgumentsAt(T).
// Writes: AstroConstants.TSquared, TCubed and Obliquity; MeanLongitude[Sun],
//         MeanAnomaly[Sun]; each bit for bit as ComputeSun(T) writes it.
void ComputeSolarArguments(long double T);

// ComputeSun: stores SunAt(T).
// Given:  T  Julian centuries from 1899 Dec 31 12h (any real)
// Writes: AstroConstants.TSquared, TCubed (T^2, T^3) and Obliquity (mean
//         obliquity of date, rad);
//         MeanLongitude[Sun], MeanAnomaly[Sun] rad [0, 2pi);
//         GeoLongitude[Sun] rad (true longitude) [0, 2pi), GeoLatitude[Sun] = 0,
//         GeoDistance[Sun] AU (radius vector), OrbitEccentricity[Sun];
//         HelioLongitude[Earth] = GeoLongitude[Sun] + pi reduced, HelioLatitude[Earth] = 0,
//         HelioDistance[Earth] = GeoDistance[Sun]; HelioLatitude[Sun] = 0, GeoDistance[Earth] = 0.
// Reads nothing from the tables. Check value: T = 0.922778918548939 (JD 2448724.5)
// gives M = 1.7041422, true longitude 0.38990631, R = 1.0024955 AU, Obliquity 0.40911016.
void ComputeSun(long double T);

}  // namespace ephemeris
