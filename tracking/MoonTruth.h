#pragma once
// The truth a set is measured against: the Moon of the project's ephemeris
// (full series, geometric, geocentric) at TT, rotated from the mean equator
// and equinox of date into TEME (IAU 1980 nutation, then the equation of the
// equinoxes).

#include <vector>

namespace tracking {

struct MoonSample {
    double UtcJulianDay = 0.0;
    double Position[3] = {};  // km, TEME
};

// The Moon at one UTC instant, from the ephemeris' value function
// (ephemeris::MoonAt, full series): it reads and writes no global state
// and needs no start-up, so any number of threads may call it at once. Its
// results are bit for bit those of ComputeSunAndMoon at the same TT.
// Given:  utcJulianDay  UTC Julian Day; the ephemeris runs at
//                       TT = UTC + TtMinusUtcSeconds
// Steps:  ecliptic of date (ephemeris, AU) -> mean equator of date with the
//         ephemeris' mean obliquity of date (that ComputeSun would leave in
//         AstroConstants.Obliquity) -> true equator and equinox of date (N,
//         with eraNut80's dpsi, deps and the same obliquity) -> TEME
//         (R3(eraEqeq94)); AU to km with astro::StartValues.AstronomicalUnit.
// Check:  2025-03-01 0h UTC (2460735.5): 362,580.6 km, TEME RA 354.5462 deg,
//         Dec -2.7086 deg.
MoonSample MoonInTeme(double utcJulianDay);

// The Moon at from, from + step, ... up to and including to (when it falls on
// a step; a last sample at to is added when it does not). Keeps no state of
// its own: several threads may sample (their own windows) at once.
// Given:  from, to  UTC Julian Days, from <= to, both finite
//         step      minutes, > 0
// Sample k is at from + k * step / 1440 (no accumulated sum); a step within
// 1 ms of to counts as falling on it, and the sample is then taken at to.
// Throws std::invalid_argument for a window or step outside these bounds,
// or one that would need more than MaxMoonSamples samples.
std::vector<MoonSample> SampleMoon(double fromUtcJulianDay, double toUtcJulianDay, double stepMinutes);

// The instants SampleMoon samples (and every truth with it): from, from +
// step, ..., to, as described there. Throws std::invalid_argument as
// SampleMoon does.
std::vector<double> SampleInstants(double fromUtcJulianDay, double toUtcJulianDay, double stepMinutes);
inline constexpr long MaxMoonSamples = 10000000;

// The nutation matrix N of IAU 1980: r_TOD = N r_MOD,
// N = R1(-(eps + deps)) R3(-dpsi) R1(eps), R_i(theta) rotating the frame by
// +theta about axis i.
// Given:  dpsi, deps  nutation in longitude and obliquity, rad
//         eps         mean obliquity of date, rad
// With eraNut80's dpsi, deps and eraObl80's eps it is eraNutm80's matrix.
void NutationMatrix(double dpsi, double deps, double eps, double n[3][3]);

// The equation of the equinoxes of IAU 1994 (rad) from the nutation in
// longitude of that date (eraNut80's dpsi): eraEqeq94's expression with its
// own Moon's node and eraObl80's mean obliquity, bit for bit eraEqeq94, but
// without summing the nutation series a second time.
// Given:  date1 + date2  TT Julian Day in ERFA's two parts
double EquationOfEquinoxes94(double date1, double date2, double dpsi);

// The rotation from the mean equator and equinox of date to TEME,
// r_TEME = R3(EqE) N r_MOD, EqE = eraEqeq94 (rad), N from eraNut80's
// nutation and the given mean obliquity.
// Given:  ttJulianDay  TT Julian Day
//         eps          mean obliquity of date, rad
void MeanOfDateToTeme(double ttJulianDay, double eps, double m[3][3]);

}  // namespace tracking
