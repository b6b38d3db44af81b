#include "monthly/MonthlyFit.h"
#include "monthly/NodeEpoch.h"

#include <cmath>
#include <string>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "ephemeris/Ephemeris.h"
#include "planets/Planets.h"
#include "monthly/TextOutput.h"

namespace monthly {

using astro::AstroConstants;

EpochOfElements DescribeEpoch(astro::JulianDay tE)
{
    EpochOfElements epoch{};
    astro::JulianDayToDate(tE, epoch.Day, epoch.Month, epoch.Year);
    // fix: the time of day and the day of the year are counted from
    // DateToJulianDay of the date, which is Gregorian for every year, while
    // JulianDayToDate names the Julian-calendar date before 15 October 1582
    // (and garbles dates before JD 0). Where the two name different days the
    // date is taken from DateToJulianDay's own calendar instead: the hour then
    // lies in 0..23 and the day of the year within its year. Where they agree
    // (every epoch from 15 October 1582 on) nothing changes. Outside the
    // years GregorianDateOf reaches the date stays as it was.
    if (astro::DateToJulianDay(epoch.Day, epoch.Month, epoch.Year) != astro::DayStart(tE))
        astro::GregorianDateOf(tE, epoch.Day, epoch.Month, epoch.Year);
    const astro::JulianDay J0 = astro::DateToJulianDay(epoch.Day, epoch.Month, epoch.Year);
    const long double h = 24.0L * (tE - J0);
    epoch.Hour = static_cast<long>(std::trunc(h));
    epoch.Minute = static_cast<long>(std::trunc(60.0L * (h - std::trunc(h))));
    const astro::JulianDay Jan1 = astro::DateToJulianDay(1, 1, epoch.Year);
    epoch.DayOfYear = static_cast<std::uint16_t>(static_cast<long>(std::trunc(1e-08L + (J0 - Jan1))) + 1);
    epoch.EpochDay = epoch.DayOfYear + (tE - J0);
    return epoch;
}

void WriteEpochLines(const EpochOfElements& epoch, io::TextSink& elementFile)
{
    elementFile.WriteLine("Epoche of the elements(dd.mm.yyyy): " + FormatInteger(epoch.Day, 0) + "." +
                          FormatInteger(epoch.Month, 0) + "." + FormatInteger(epoch.Year, 0) + " at " +
                          FormatInteger(epoch.Hour, 0) + "h" + FormatInteger(epoch.Minute, 0) + " UT." +
                          " Day of the year: " + FormatInteger(epoch.DayOfYear, 0));
    elementFile.WriteLine("Epoch-Year         :       " + FormatInteger(epoch.Year, 0));
    elementFile.WriteLine("Epoch-Day          :       " + FormatReal(epoch.EpochDay, 14, 11));
    elementFile.WriteLine("Rev. Nr.           :       n/a");
    elementFile.WriteLine("Drag               :       0");
    elementFile.WriteLine("NDTO2              :       0");
}

namespace {

void WriteAngleLine(const char* label, long double radians, io::TextSink& elementFile)
{
    elementFile.WriteLine(std::string(label) + FormatReal(astro::RadToDeg(radians), 10, 4));
}

}  // namespace

void EvaluateMoon(astro::JulianDay t)
{
    const astro::JulianCenturies T = astro::CenturiesSince1900(t);
    ephemeris::ComputeMoonAlone(T, true);
    ephemeris::ConvertToEquatorial(ephemeris::Moon);
}

MoonPlace MoonPlaceAt(astro::JulianDay t)
{
    using ephemeris::Moon;
    EvaluateMoon(t);
    return MoonPlace{t, ephemeris::MeanAnomaly[Moon], ephemeris::GeoDistance[Moon], ephemeris::RightAscension[Moon],
                     ephemeris::Declination[Moon]};
}

namespace {

// The elements read at the epoch (mean anomaly, perigee, node) and the
// inclination of the loop's month, with lines 7 to 10 of the block. The
// inclination takes the obliquity of date that the evaluation at tE left (its
// solar computation writes it), so no ephemeris call may come between the two.
void FitAtEpoch(astro::JulianDay tE, long double e1, astro::JulianDay J15, io::TextSink& elementFile,
                kepler::KeplerElementSet& elements)
{
    using ephemeris::Moon;
    EvaluateMoon(tE);
    const long double epsilon = AstroConstants.Obliquity;
    // as-is: the ephemeris's mean anomaly, not reduced again; it can lie a
    // little outside [0, 2pi).
    const long double M = ephemeris::MeanAnomaly[Moon];
    // as-is: the true anomaly uses e1 from the apsides around JD1, not the
    // eccentricity stored later.
    const long double v = TrueAnomalyFromEccentric(SolveKeplerEquation(M, e1, KeplerTolerance), e1);
    elements.MeanAnomaly = M;
    WriteAngleLine("Mean anmaly        :     ", M, elementFile);
    elements.PerigeeArgument = AstroConstants.TwoPi - v;  // the argument of latitude is zero at the node
    WriteAngleLine("Arg. of perigee    :     ", elements.PerigeeArgument, elementFile);
    elements.Raan = ephemeris::RightAscension[Moon];
    WriteAngleLine("RAAN               :     ", elements.Raan, elementFile);

    elements.Inclination = LunarInclination(J15, epsilon);
    elementFile.WriteLine("Inclination        :       " + FormatReal(astro::RadToDeg(elements.Inclination), 6, 4));
}

// The eccentricity: mean of the apsides after the 15th and one anomalistic month later; line 11.
void FitEccentricity(astro::JulianDay J15, io::TextSink& elementFile, kepler::KeplerElementSet& elements)
{
    const long double ea = ApsidalEccentricity(J15);
    const long double eb = ApsidalEccentricity(J15 + AnomalisticMonth);
    elements.Eccentricity = (eb + ea) / 2.0L;
    elementFile.WriteLine("Excentricity       :       " + FormatReal(elements.Eccentricity, 6, 4));
}

}  // namespace

void FitMonthlyElements(std::int16_t year, std::uint8_t month, const MoonPlace& atJD1, io::TextSink& elementFile,
                        kepler::KeplerElementSet& elements)
{
    const long double e1 = ApsidalEccentricity(atJD1);
    elements.DecayRate = 0.0L;
    const astro::JulianDay tE = SearchNodeEpoch(atJD1).Epoch;

    const EpochOfElements epoch = DescribeEpoch(tE);
    elements.EpochYear = epoch.Year;
    elements.EpochDay = epoch.EpochDay;
    WriteEpochLines(epoch, elementFile);

    const astro::JulianDay J15 = astro::DateToJulianDay(15, month, year);  // the loop's month, not the epoch's
    FitAtEpoch(tE, e1, J15, elementFile, elements);
    FitEccentricity(J15, elementFile, elements);

    elements.MeanMotion = LunarMeanMotion;
    elementFile.WriteLine("Mean motion        :       " + FormatReal(elements.MeanMotion, 14, 12));
}

void FitMonthlyElements(std::int16_t year, std::uint8_t month, astro::JulianDay JD1, io::TextSink& elementFile,
                        kepler::KeplerElementSet& elements)
{
    FitMonthlyElements(year, month, MoonPlaceAt(JD1), elementFile, elements);
}

namespace {

// Mean anomaly and distance of the Moon at t, from the lunar theory alone
// (the Sun's place and the conversion to the equator are not read).
void MoonAnomalyAndDistance(astro::JulianDay t, long double& x, long double& r)
{
    ephemeris::ComputeMoonAlone(astro::CenturiesSince1900(t), true);
    x = ephemeris::MeanAnomaly[ephemeris::Moon];
    r = ephemeris::GeoDistance[ephemeris::Moon];
}

}  // namespace

long double ApsidalEccentricity(const MoonPlace& atT0)
{
    const long double twoPi = AstroConstants.TwoPi;
    // The perigee search: its first round takes the Moon at t0 as given.
    astro::JulianDay t = atT0.Instant;
    long double x = atT0.MeanAnomaly;
    long double rp = atT0.Distance;
    for (;;) {
        if (x > twoPi - 0.05L) x = x - twoPi;  // just short of a full turn: a small negative angle
        t = t - x * SearchPeriod / twoPi;
        if (!(std::fabs(x) > ApsisTolerance)) break;
        MoonAnomalyAndDistance(t, x, rp);
    }
    t = t + SearchPeriod / 2.0L;
    x = 0.0L;
    long double ra = 0.0L;
    while (std::fabs(x - astro::Pi) > ApsisTolerance) {
        MoonAnomalyAndDistance(t, x, ra);
        t = t + SearchPeriod * (astro::Pi - x) / twoPi;
    }
    return (ra - rp) / (rp + ra);
}

long double ApsidalEccentricity(astro::JulianDay t0) { return ApsidalEccentricity(MoonPlaceAt(t0)); }

// The fit solves Kepler's equation and turns the eccentric anomaly into the
// true anomaly exactly as the planetary theory does.
long double SolveKeplerEquation(long double M, long double e, long double tolerance)
{
    return planets::SolveKepler(M, e, tolerance);
}

long double TrueAnomalyFromEccentric(long double E, long double e) { return planets::TrueAnomaly(E, e); }

long double LunarInclination(astro::JulianDay J, long double epsilon)
{
    const astro::JulianDay Jref = astro::DateToJulianDay(30, 11, 1987);  // InclinationEpoch
    return epsilon +
           std::cos(AstroConstants.TwoPi * (J - Jref) / NodalPeriod) * astro::DegToRad(InclinationAmplitude);
}

}  // namespace monthly
