#pragma once
// The month's Kepler element set of the Moon, fitted from the ephemeris and
// written as the twelve-line element block of the element file. The elements
// refer to the equator: the epoch is the Moon's northward equator crossing.

#include <cstdint>

#include "astro/Calendar.h"
#include "kepler/Kepler.h"
#include "io/TextSink.h"

namespace monthly {

inline constexpr long double ApsisTolerance = 1e-05L;         // rad of mean anomaly, stop test of the apsis searches
inline constexpr long double SearchPeriod = 26.5L;            // days, step scale of all searches
inline constexpr long double AnomalisticMonth = 27.55455L;    // days between the two eccentricity samples
inline constexpr long double KeplerTolerance = 0.0001L;       // rad, SolveKeplerEquation in the fit
inline constexpr long double NodalPeriod = 6785.5055L;        // days, period of the inclination model
inline constexpr long double InclinationAmplitude = 5.15L;    // degrees
inline constexpr long double LunarMeanMotion = 0.036600996L;  // revolutions/day, stored for every month

// Evaluates the Moon at the instant t (JD, UT taken as the time argument):
// ComputeMoonAlone(T, true), then ConvertToEquatorial(Moon). The epoch
// search, the fit at the epoch and the daily comparison read the Moon's
// entries and the obliquity of date only. Neither the planets nor the Sun's
// place (true longitude, distance) feed them, so they are not computed; the
// Moon's entries and the obliquity are bit for bit those of
// ComputeAllBodies(T, true) and ConvertAllToEquatorial.
// Writes: the Moon's entries of EphemerisTables (as ComputeMoon),
//         RightAscension[Moon] rad [0, 2pi) and Declination[Moon] rad;
//         MeanLongitude[Sun], MeanAnomaly[Sun]; AstroConstants.Obliquity,
//         TSquared, TCubed. Every other entry keeps whatever an earlier
//         evaluation left: a caller that reads the Sun's place or the planets
//         takes ComputeAllBodies instead.
void EvaluateMoon(astro::JulianDay t);

// The Moon's entries that the searches and the daily table read, as
// EvaluateMoon leaves them for one instant. The month's run evaluates the
// first of the month once and hands this record to the apsis search, the
// epoch search and the table's first row (and a table row that falls on the
// next month's first to that month), instead of evaluating the same instant
// again.
struct MoonPlace {
    astro::JulianDay Instant;    // JD of the evaluation
    long double MeanAnomaly;     // rad, MeanAnomaly[Moon]
    long double Distance;        // AU, GeoDistance[Moon]
    long double RightAscension;  // rad [0, 2pi), RightAscension[Moon]
    long double Declination;     // rad, Declination[Moon]
};

// EvaluateMoon(t) and the entries of the Moon it leaves.
MoonPlace MoonPlaceAt(astro::JulianDay t);

// The epoch's date, time of day and day of the year, as the element block
// writes them.
struct EpochOfElements {
    std::uint8_t Day;
    std::uint8_t Month;
    std::int16_t Year;
    long Hour;
    long Minute;            // cut, not rounded
    std::uint16_t DayOfYear;  // 1 = 1 January
    long double EpochDay;   // DayOfYear plus the fraction of the day
};

// The epoch tE broken into the fields of the element block.
EpochOfElements DescribeEpoch(astro::JulianDay tE);

// Lines 1 to 6 of the element block: the epoch line, year, day and the three fixed lines.
void WriteEpochLines(const EpochOfElements& epoch, io::TextSink& elementFile);

// year and month of the loop; JD1 = 0h UT of the first of the month, atJD1
// the Moon there (MoonPlaceAt(JD1)). Writes the element block into
// elementFile and fills elements.
void FitMonthlyElements(std::int16_t year, std::uint8_t month, const MoonPlace& atJD1, io::TextSink& elementFile,
                        kepler::KeplerElementSet& elements);

// The same with the Moon at JD1 evaluated here.
void FitMonthlyElements(std::int16_t year, std::uint8_t month, astro::JulianDay JD1, io::TextSink& elementFile,
                        kepler::KeplerElementSet& elements);

// (ra - rp) / (ra + rp) from the Moon's distances at the last perigee at or
// before t0 (mean anomaly 0) and at the apogee that follows it (pi).
long double ApsidalEccentricity(astro::JulianDay t0);

// The same from the Moon at t0 = atT0.Instant, already evaluated.
long double ApsidalEccentricity(const MoonPlace& atT0);

// Eccentric anomaly (rad) from M = E - e sin E by fixed-point iteration until
// two rounds differ by at most tolerance; |M| <= tolerance returns M.
long double SolveKeplerEquation(long double M, long double e, long double tolerance);

// True anomaly in [0, 2pi) from the eccentric anomaly E (rad).
long double TrueAnomalyFromEccentric(long double E, long double e);

// Inclination of the lunar orbit to the equator (rad) at J: the obliquity
// epsilon (rad) plus 5.15 deg times the cosine of the phase of the
// 6785.5055-day cycle counted from 30 November 1987 0h UT.
long double LunarInclination(astro::JulianDay J, long double epsilon);

}  // namespace monthly
