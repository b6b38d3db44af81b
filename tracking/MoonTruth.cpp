#include "tracking/MoonTruth.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/Units.h"
#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "tracking/TimeScales.h"
#include "ephemeris/Moon.h"

namespace tracking {

namespace {

using core::MinutesPerDay;

}  // namespace

void NutationMatrix(double dpsi, double deps, double eps, double n[3][3]) { eraNumat(eps, dpsi, deps, n); }

double EquationOfEquinoxes94(double date1, double date2, double dpsi)
{
    // Julian centuries from J2000, the Moon's mean node (rad), the mean obliquity.
    const double t = ((date1 - ERFA_DJ00) + date2) / ERFA_DJC;
    const double om = eraAnpm((450160.280 + (-482890.539 + (7.455 + 0.008 * t) * t) * t) * ERFA_DAS2R +
                              std::fmod(-5.0 * t, 1.0) * ERFA_D2PI);
    const double eps0 = eraObl80(date1, date2);
    return dpsi * std::cos(eps0) + ERFA_DAS2R * (0.00264 * std::sin(om) + 0.000063 * std::sin(om + om));
}

void MeanOfDateToTeme(double ttJulianDay, double eps, double m[3][3])
{
    // ERFA takes the TT date in two parts; the MJD split keeps the digits.
    const double date1 = 2400000.5, date2 = ttJulianDay - 2400000.5;
    double dpsi, deps;
    eraNut80(date1, date2, &dpsi, &deps);
    NutationMatrix(dpsi, deps, eps, m);
    eraRz(EquationOfEquinoxes94(date1, date2, dpsi), m);  // m = R3(EqE) N
}

MoonSample MoonInTeme(double utcJulianDay)
{
    const double tt = UtcToTtJulianDay(utcJulianDay);
    // The Moon's ecliptic place and the obliquity are all that is read: the
    // lunar theory with its solar arguments gives them without touching the
    // tables, its series' waves from reduced arguments (within about 1e-19
    // rad of the reports' Moon, at half the cost).
    const ephemeris::MoonRecord moon = ephemeris::MoonAt(astro::CenturiesSince1900(static_cast<long double>(tt)),
                                                         true, ephemeris::WaveReduction::Reduced);
    const double lambda = static_cast<double>(moon.GeoLongitude);
    const double beta = static_cast<double>(moon.GeoLatitude);
    const double km = static_cast<double>(moon.GeoDistance * (astro::StartValues.AstronomicalUnit / 1000.0L));
    // The ephemeris' own mean obliquity of date, from its solar arguments.
    const double eps = static_cast<double>(moon.Solar.Obliquity);

    double ecliptic[3] = {km * std::cos(beta) * std::cos(lambda), km * std::cos(beta) * std::sin(lambda),
                                km * std::sin(beta)};
    double toEquator[3][3];
    eraIr(toEquator);
    eraRx(-eps, toEquator);  // r_MOD = R1(-eps) r_ecliptic
    double meanOfDate[3];
    eraRxp(toEquator, ecliptic, meanOfDate);

    double m[3][3];
    MeanOfDateToTeme(tt, eps, m);
    MoonSample sample;
    sample.UtcJulianDay = utcJulianDay;
    eraRxp(m, meanOfDate, sample.Position);
    return sample;
}

std::vector<double> SampleInstants(double fromUtcJulianDay, double toUtcJulianDay, double stepMinutes)
{
    if (!std::isfinite(fromUtcJulianDay) || !std::isfinite(toUtcJulianDay) || !(fromUtcJulianDay <= toUtcJulianDay)) {
        throw std::invalid_argument("Moon samples: the window must run forward between finite Julian Days (from " +
                                    std::to_string(fromUtcJulianDay) + " to " + std::to_string(toUtcJulianDay) + ")");
    }
    if (!std::isfinite(stepMinutes) || !(stepMinutes > 0.0)) {
        throw std::invalid_argument("Moon samples: the step must be a positive number of minutes (" +
                                    std::to_string(stepMinutes) + ")");
    }
    const double spanMinutes = (toUtcJulianDay - fromUtcJulianDay) * MinutesPerDay;
    // A step that ends within 1 ms of the window's end falls on it: the
    // window's end written as a decimal Julian Day rarely is a whole number
    // of steps to the last bit.
    constexpr double OnStepMinutes = 0.001 / 60.0;
    const double steps = std::floor((spanMinutes + OnStepMinutes) / stepMinutes);
    if (!(steps < static_cast<double>(MaxMoonSamples))) {
        throw std::invalid_argument("Moon samples: more than " + std::to_string(MaxMoonSamples) +
                                    " samples for a step of " + std::to_string(stepMinutes) + " minutes");
    }
    const long lastStep = static_cast<long>(steps);
    std::vector<double> instants;
    instants.reserve(static_cast<std::size_t>(lastStep) + 2);
    for (long k = 0; k <= lastStep; ++k) {
        double jd = fromUtcJulianDay + static_cast<double>(k) * stepMinutes / MinutesPerDay;
        if (jd > toUtcJulianDay || (k == lastStep && spanMinutes - static_cast<double>(k) * stepMinutes <= OnStepMinutes))
            jd = toUtcJulianDay;
        instants.push_back(jd);
    }
    if (instants.back() < toUtcJulianDay) instants.push_back(toUtcJulianDay);
    return instants;
}

std::vector<MoonSample> SampleMoon(double fromUtcJulianDay, double toUtcJulianDay, double stepMinutes)
{
    const std::vector<double> instants = SampleInstants(fromUtcJulianDay, toUtcJulianDay, stepMinutes);
    std::vector<MoonSample> samples;
    samples.reserve(instants.size());
    for (const double jd : instants) samples.push_back(MoonInTeme(jd));
    return samples;
}

}  // namespace tracking
