#pragma once
// Astronomical constants shared by every module, and the three work values
// (obliquity of date, T^2, T^3) that each solar computation leaves behind.

#include <limits>

// The reports are defined in the 80-bit x87 extended format: a 64-bit
// significand with an explicit leading bit, a 15-bit exponent. Elsewhere
// (a 64-bit long double, or the 113-bit quadruple format) every digit of
// them may move, so the build stops here.
static_assert(std::numeric_limits<long double>::radix == 2, "long double must be binary");
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit x87 extended format (64-bit significand)");
static_assert(std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::numeric_limits<long double>::min_exponent == -16381,
              "long double must have the 15-bit exponent of the x87 extended format");
static_assert(std::numeric_limits<long double>::is_iec559, "long double must follow IEC 60559 arithmetic");

namespace astro {

// pi correctly rounded to the 80-bit extended format.
inline constexpr long double Pi = 3.14159265358979323846264338327950288L;

struct AstroConstantsRecord {
    long double Obliquity;         // rad; obliquity of the ecliptic, rewritten by every ComputeSun
    long double TSquared;          // centuries^2; T*T of the last ComputeSun
    long double TCubed;            // centuries^3; T*T*T of the last ComputeSun
    long double TwoPi;             // rad
    long double HalfPi;            // rad
    long double RadiansPerDegree;  // rad per degree
    long double AstronomicalUnit;  // m
    long double EarthRadius;       // km, equatorial
    long double EarthRadiusInAU;   // AU
    long double DaysPerCentury;    // days in a Julian century
    long double JulianDay1900;     // JD of 1899 Dec 31 12h, origin of the time argument T
};

// The values InitAstroConstants stores, for code that keeps no global state
// (the value functions of the ephemeris, the Moon's truth, the angle
// helpers): one name per constant, the member's. 2pi, pi/2 and pi/180
// correctly rounded to the 80-bit extended format; the Earth's radius in AU
// from both in kilometres (6378.165 / 149598000), rounded once to the
// extended format as the division at start-up rounds it.
inline constexpr AstroConstantsRecord StartValues = {
    0.409092804L,                                // Obliquity, rad (23.4392911 deg), until the first ComputeSun
    0.0L,                                        // TSquared
    0.0L,                                        // TCubed
    6.28318530717958647692528676655900577L,      // TwoPi
    1.57079632679489661923132169163975144L,      // HalfPi
    0.0174532925199432957692369076848861271L,    // RadiansPerDegree
    1.49598e11L,                                 // AstronomicalUnit, m
    6378.165L,                                   // EarthRadius, km, equatorial
    6378.165L / (1.49598e11L / 1000.0L),         // EarthRadiusInAU
    36525.0L,                                    // DaysPerCentury
    2415020.0L,                                  // JulianDay1900
};

// Written by InitAstroConstants once at start-up; afterwards only Obliquity,
// TSquared and TCubed change, through ComputeSun, and describe whichever
// instant was computed last.
extern AstroConstantsRecord AstroConstants;

// Start-up of the astronomical math module: stores the values in member order.
void InitAstroConstants();

}  // namespace astro
