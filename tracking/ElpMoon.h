#pragma once
// The Moon of ELP 2000-82B (Chapront-Touze and Chapront's lunar theory, as
// libnova sums it, without its smallest terms) in TEME, the frame of SGP4/SDP4.

#include "tracking/MoonTruth.h"

namespace tracking {

// The one truncation of the theory this program sums, libnova's precision
// argument: terms of longitude and latitude below 1e-9 rad (0.0002") and of
// distance below 1e-9 of its mean (0.4 m) are left out. The sum then costs a
// quarter of the full one (0.7 ms against 3.0 ms) and lies within 0.026" and
// 29 m of it over 1960-2060; against DE405 the largest direction error of
// those years goes from 0.824" to 0.812", of each decade by at most 0.008",
// the distance error by at most 0.015 km (scripts/moon-accuracy, figures in
// docs/performance.md). 3e-10 rad would cost 1.2 ms, 3e-9 rad 0.44 ms and
// 0.064" from the full sum. One value for every call: libnova keeps the
// thresholds in static storage (LIBNOVA-STATIC-STATE below), so that calls
// with different values on several threads would mix them.
inline constexpr double ElpTruncationRad = 1.0e-9;

// ElpMoonEclipticJ2000: the geometric geocentric Moon of ELP 2000-82B.
// Given:  ttJulianDay  TT Julian Day (libnova's JDE)
// Gives:  km           rectangular, mean ecliptic and equinox of J2000, km
// The terms above ElpTruncationRad are summed.
// Reads:  libnova's ln_get_lunar_geo_posn, which keeps its truncation
//         thresholds and its last result in static storage
//         (LIBNOVA-STATIC-STATE: each call stores the same thresholds, those
//         of ElpTruncationRad, before it reads them, and its stored last
//         result is only read back for a precision of 1 or more, which no
//         caller here asks for), so that calls from several threads give the
//         same values as calls from one; tests/tracking_elp_moon.cpp checks it.
// Check:  2025-03-01 0h TT (2460735.5): 362,589.3 km from the geocentre;
//         DE405 differs by 0.3" in direction and 5 m in distance.
void ElpMoonEclipticJ2000(double ttJulianDay, double km[3]);

// EclipticJ2000ToTeme: the rotation r_TEME = R3(EqE) N P R1(-eps0) r_ecl.
// Given:  ttJulianDay  TT Julian Day
// Gives:  m            r_TEME = m r, r on the mean ecliptic and equinox of J2000
// Steps:  eps0 = eraObl80 at J2000 (84381.448", the obliquity of the IAU 1976
//         system that the J2000 ecliptic of ELP is referred to); P = eraPmat76,
//         the IAU 1976 precession from J2000 to the mean equator and equinox
//         of date, the one the IAU 1980 nutation and the equation of the
//         equinoxes of TEME belong to; then MeanOfDateToTeme with eraObl80 of
//         date (eraNut80, eraEqeq94). Reads nothing global.
void EclipticJ2000ToTeme(double ttJulianDay, double m[3][3]);

// ElpMoonInTeme: the Moon of ELP 2000-82B in TEME at a UTC instant, at
// TT = UTC + TtMinusUtcSeconds. One direct sum of the theory (about 0.7 ms).
// Reads nothing global of this program; may run on several threads.
// Check:  2025-03-01 0h UTC (2460735.5): 362,588.1 km, TEME RA 354.5468 deg,
//         Dec -2.7085 deg.
MoonSample ElpMoonInTeme(double utcJulianDay);

// The same at a TT Julian Day, km, TEME.
void ElpMoonInTemeAtTt(double ttJulianDay, double km[3]);

// The Moon's place referred to the mean ecliptic and equinox of date.
struct MeanPlaceOfDate {
    double LongitudeRad = 0.0;       // ecliptic longitude, 0 <= l < 2 pi
    double LatitudeRad = 0.0;        // ecliptic latitude
    double DistanceKm = 0.0;         // geocentric distance
    double RightAscensionRad = 0.0;  // 0 <= ra < 2 pi, mean equator and equinox of date
    double DeclinationRad = 0.0;
};

// ElpMoonOfDate: the geometric geocentric Moon of ELP 2000-82B on the mean
// ecliptic and equator of date, the frame the ephemeris' places are given
// in (no nutation, aberration or light time).
// Given:  ttJulianDay  TT Julian Day (libnova's JDE)
// Steps:  r_equator = P R1(-eps0) r_ecl (as EclipticJ2000ToTeme: eps0 =
//         eraObl80 at J2000, P = eraPmat76 from J2000 to date), then
//         r_ecliptic = R1(eps) r_equator with eps = eraObl80 of date: the
//         IAU 1976 precession and obliquity, the ones TEME is built on, so
//         that these places and the TEME Moon are the same vector. Meant for
//         the centuries around 2000: far from it the theory's secular terms
//         and the 1976 precession polynomials both lose their accuracy
//         (still finite over the ephemeris' +-30000 years).
// Reads nothing global; may run on several threads.
// Check:  2025-03-01 0h TT (2460735.5): longitude 353.909596 deg, latitude
//         -0.321877 deg, 362,589.3 km, RA 354.536252 deg, Dec -2.714044 deg.
MeanPlaceOfDate ElpMoonOfDate(double ttJulianDay);

}  // namespace tracking
