#pragma once
// Units and constants of the double-precision code (the propagator, the
// element-set texts, tracking, fitting, the pictures, the command lines),
// each defined once here. Every value is a double (or an integer count) and
// carries its unit in its name or its comment.
// The reports' arithmetic (astro/, ephemeris/, planets/, kepler/, monthly/)
// is long double with constants of its own and does not use these.

#include <cmath>

namespace core {

// Angles.
inline constexpr double Pi = 3.14159265358979323846;      // rad, the double nearest to pi
inline constexpr double TwoPi = 2.0 * Pi;                 // rad, one turn
inline constexpr double RadiansPerDegree = Pi / 180.0;    // rad/deg: 0.017453292519943295
inline constexpr double DegreesPerRadian = 180.0 / Pi;    // deg/rad: 57.295779513082323 (the double nearest 180/pi)

// Time. A day is the uniform day of 86400 s: UTC Julian Days are counted so,
// a leap second's day included (tracking/TimeScales.h keeps TT - UTC).
inline constexpr double MinutesPerDay = 1440.0;           // min/d
inline constexpr double SecondsPerDay = 86400.0;          // s/d
inline constexpr double J2000JulianDay = 2451545.0;       // d, Julian Day of J2000.0 (2000-01-01 12h)

// WGS-84, the Earth model of the stations (tracking/Station.h through ERFA).
inline constexpr double Wgs84EquatorialRadiusKm = 6378.137;  // km, semi-major axis

// Julian Day of the Unix epoch, 1970-01-01 0h UTC: the system clock's
// seconds (leap seconds left out, as UTC days count them) begin there.
inline constexpr double UnixEpochJulianDay = 2440587.5;     // d

// WGS-72, the Earth model of the element sets (SGP4/SDP4); its other
// constants stay with the propagator (sgp4/Sgp4Parts.h).
inline constexpr double Wgs72MuKm3PerS2 = 398600.8;       // GM of the Earth, km^3/s^2

// The most samples one request computes: propagation steps of one window,
// comparison samples of one set or of all sets of a check. About 40 s of
// work a million; a larger request is refused with a message that names the
// limit (printed from this constant).
inline constexpr long MaximumSamples = 1000000;

// An angle in degrees wrapped to (-180, 180].
inline double WrapDegrees180(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    if (degrees > 180.0) degrees -= 360.0;
    if (degrees <= -180.0) degrees += 360.0;
    return degrees;
}

}  // namespace core
