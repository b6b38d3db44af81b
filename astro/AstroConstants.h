#pragma once
// Astronomical constants shared by every module, and the three work values
// (obliquity of date, T^2, T^3) that each solar computation leaves behind.

namespace astro {

// pi, 2pi, pi/2 and pi/180 correctly rounded to the 80-bit extended format.
inline constexpr long double Pi = 3.14159265358979323846264338327950288L;
inline constexpr long double TwoPiValue = 6.28318530717958647692528676655900577L;
inline constexpr long double HalfPiValue = 1.57079632679489661923132169163975144L;
inline constexpr long double RadiansPerDegreeValue = 0.0174532925199432957692369076848861271L;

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

// Written by InitAstroConstants once at start-up; afterwards only Obliquity,
// TSquared and TCubed change, through ComputeSun, and describe whichever
// instant was computed last.
extern AstroConstantsRecord AstroConstants;

// Start-up of the astronomical math module: stores the values in member order.
void InitAstroConstants();

}  // namespace astro
