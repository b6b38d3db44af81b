#include "MoonTruth.h"

#include <erfa.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "AstroConstants.h"
#include "Calendar.h"
#include "Ephemeris.h"
#include "EphemerisTables.h"
#include "TimeScales.h"

namespace tracking {

namespace {

constexpr double MinutesPerDay = 1440.0;

// m = R1(theta), the frame rotated by +theta about x.
void RotationX(double theta, double m[3][3])
{
    const double s = std::sin(theta), c = std::cos(theta);
    const double r[3][3] = {{1.0, 0.0, 0.0}, {0.0, c, s}, {0.0, -s, c}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = r[i][j];
}

// m = R3(theta), the frame rotated by +theta about z.
void RotationZ(double theta, double m[3][3])
{
    const double s = std::sin(theta), c = std::cos(theta);
    const double r[3][3] = {{c, s, 0.0}, {-s, c, 0.0}, {0.0, 0.0, 1.0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = r[i][j];
}

// c = a b (c may not alias a or b).
void Multiply(const double a[3][3], const double b[3][3], double c[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += a[i][k] * b[k][j];
            c[i][j] = sum;
        }
}

void Apply(const double m[3][3], const double v[3], double out[3])
{
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
}

}  // namespace

void NutationMatrix(double dpsi, double deps, double eps, double n[3][3])
{
    double r1Mean[3][3], r3[3][3], r1True[3][3], t[3][3];
    RotationX(eps, r1Mean);
    RotationZ(-dpsi, r3);
    RotationX(-(eps + deps), r1True);
    Multiply(r3, r1Mean, t);
    Multiply(r1True, t, n);
}

void MeanOfDateToTeme(double ttJulianDay, double eps, double m[3][3])
{
    // ERFA takes the TT date in two parts; the MJD split keeps the digits.
    const double date1 = 2400000.5, date2 = ttJulianDay - 2400000.5;
    double dpsi, deps;
    eraNut80(date1, date2, &dpsi, &deps);
    double n[3][3], r3[3][3];
    NutationMatrix(dpsi, deps, eps, n);
    RotationZ(eraEqeq94(date1, date2), r3);
    Multiply(r3, n, m);
}

MoonSample MoonInTeme(double utcJulianDay)
{
    const double tt = UtcToTtJulianDay(utcJulianDay);
    ephemeris::ComputeSunAndMoon(astro::CenturiesSince1900(static_cast<long double>(tt)), true);
    const double lambda = static_cast<double>(ephemeris::GeoLongitude[ephemeris::Moon]);
    const double beta = static_cast<double>(ephemeris::GeoLatitude[ephemeris::Moon]);
    const double km = static_cast<double>(ephemeris::GeoDistance[ephemeris::Moon] *
                                          (astro::AstroConstants.AstronomicalUnit / 1000.0L));
    // The ephemeris' own mean obliquity of date, left by ComputeSun.
    const double eps = static_cast<double>(astro::AstroConstants.Obliquity);

    const double ecliptic[3] = {km * std::cos(beta) * std::cos(lambda), km * std::cos(beta) * std::sin(lambda),
                                km * std::sin(beta)};
    double toEquator[3][3];
    RotationX(-eps, toEquator);  // r_MOD = R1(-eps) r_ecliptic
    double meanOfDate[3];
    Apply(toEquator, ecliptic, meanOfDate);

    double m[3][3];
    MeanOfDateToTeme(tt, eps, m);
    MoonSample sample;
    sample.UtcJulianDay = utcJulianDay;
    Apply(m, meanOfDate, sample.Position);
    return sample;
}

std::vector<MoonSample> SampleMoon(double fromUtcJulianDay, double toUtcJulianDay, double stepMinutes)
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
    std::vector<MoonSample> samples;
    samples.reserve(static_cast<std::size_t>(lastStep) + 2);
    for (long k = 0; k <= lastStep; ++k) {
        double jd = fromUtcJulianDay + static_cast<double>(k) * stepMinutes / MinutesPerDay;
        if (jd > toUtcJulianDay || (k == lastStep && spanMinutes - static_cast<double>(k) * stepMinutes <= OnStepMinutes))
            jd = toUtcJulianDay;
        samples.push_back(MoonInTeme(jd));
    }
    if (samples.back().UtcJulianDay < toUtcJulianDay) samples.push_back(MoonInTeme(toUtcJulianDay));
    return samples;
}

}  // namespace tracking
