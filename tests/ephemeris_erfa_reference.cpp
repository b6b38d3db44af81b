// The Sun and the Moon against an independent reference: ERFA's Moon98
// (Meeus' 1998 abridgement of ELP-2000/82) for the Moon and EPV00 (a fit to
// VSOP2000) for the Sun as the opposite of the Earth's heliocentric place,
// both rotated from GCRS into the mean ecliptic and equinox of date with
// Ecm06. Each JD is taken as TT on both sides, so no difference between
// universal and dynamical time enters. Both this ephemeris and the reference
// are geometric (no aberration, no light time).
//
// The test prints the largest and the RMS differences; run it alone with
//   build/tests/test_ephemeris --gtest_filter='ErfaReference.*'

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "ephemeris/Ephemeris.h"
#include "ephemeris/EphemerisTables.h"

namespace {

using namespace ephemeris;

constexpr double ArcsecondsPerRadian = 206264.80624709636;
constexpr double KilometresPerErfaAU = ERFA_DAU / 1000.0;

// 500 instants from 1800 January 1 to 2200 January 1, 0h; the step of 292.8
// days walks through the year, the synodic and the anomalistic month.
constexpr double FirstJulianDay = 2378496.5;
constexpr double LastJulianDay = 2524593.5;
constexpr int InstantCount = 500;

struct Spherical {
    double Longitude, Latitude, DistanceKm;  // rad, rad, km
};

// A GCRS position (ERFA au) as ecliptic coordinates of date.
Spherical EclipticOfDate(double jd, const double gcrs[3])
{
    double rm[3][3];
    eraEcm06(2400000.5, jd - 2400000.5, rm);
    double ecliptic[3];
    eraRxp(rm, const_cast<double*>(gcrs), ecliptic);
    Spherical s{};
    double r;
    eraP2s(ecliptic, &s.Longitude, &s.Latitude, &r);
    s.DistanceKm = r * KilometresPerErfaAU;
    return s;
}

Spherical ReferenceMoon(double jd)
{
    double pv[2][3];
    eraMoon98(2400000.5, jd - 2400000.5, pv);
    return EclipticOfDate(jd, pv[0]);
}

Spherical ReferenceSun(double jd)
{
    double heliocentric[2][3], barycentric[2][3];
    eraEpv00(2400000.5, jd - 2400000.5, heliocentric, barycentric);  // status 1 outside 1900-2100: accuracy degrades slowly
    double sun[3];
    eraSxp(-1.0, heliocentric[0], sun);
    return EclipticOfDate(jd, sun);
}

// Maximum and RMS of the differences in longitude, latitude (arcsec) and
// distance (km).
struct DifferenceStatistics {
    double Max[3] = {0.0, 0.0, 0.0};
    double SumSquares[3] = {0.0, 0.0, 0.0};
    int Count = 0;

    void Add(const Spherical& ours, const Spherical& reference)
    {
        const double d[3] = {std::remainder(ours.Longitude - reference.Longitude, 2.0 * M_PI) * ArcsecondsPerRadian,
                             (ours.Latitude - reference.Latitude) * ArcsecondsPerRadian,
                             ours.DistanceKm - reference.DistanceKm};
        for (int i = 0; i < 3; ++i) {
            Max[i] = std::fmax(Max[i], std::fabs(d[i]));
            SumSquares[i] += d[i] * d[i];
        }
        ++Count;
    }
    double Rms(int i) const { return std::sqrt(SumSquares[i] / Count); }

    std::string Text() const
    {
        std::ostringstream text;
        text << std::fixed << std::setprecision(2) << "longitude max " << Max[0] << "\" rms " << Rms(0)
             << "\", latitude max " << Max[1] << "\" rms " << Rms(1) << "\", distance max " << Max[2] << " km rms "
             << Rms(2) << " km (" << Count << " instants)";
        return text.str();
    }
};

class ErfaReference : public ::testing::Test {
protected:
    void SetUp() override
    {
        astro::InitAstroConstants();
        InitEphemeris();
    }

    static double InstantAt(int i)
    {
        return FirstJulianDay + (LastJulianDay - FirstJulianDay) * i / (InstantCount - 1);
    }

    // This ephemeris' entries of one body; its AU is 149598000 km.
    static Spherical Ours(BodyIndex body)
    {
        const long double kilometresPerAU = astro::AstroConstants.AstronomicalUnit / 1000.0L;
        return {static_cast<double>(GeoLongitude[body]), static_cast<double>(GeoLatitude[body]),
                static_cast<double>(GeoDistance[body] * kilometresPerAU)};
    }

    void Report(const char* body, const DifferenceStatistics& s)
    {
        std::cout << body << " minus ERFA, 1800-2200: " << s.Text() << std::endl;
        RecordProperty(std::string(body) + "Differences", s.Text());
    }
};

TEST_F(ErfaReference, MoonAgreesWithMoon98)
{
    DifferenceStatistics s;
    for (int i = 0; i < InstantCount; ++i) {
        const double jd = InstantAt(i);
        ComputeSunAndMoon(astro::CenturiesSince1900(jd), true);
        s.Add(Ours(Moon), ReferenceMoon(jd));
    }
    Report("Moon", s);
    // The truncated theory and Moon98 differ by at most 12.4", 12.1" and 79 km
    // at these instants, 16.6", 12.1" and 86 km sampled every 3.7 days.
    EXPECT_LT(s.Max[0], 20.0) << "longitude, arcsec";
    EXPECT_LT(s.Max[1], 15.0) << "latitude, arcsec";
    EXPECT_LT(s.Max[2], 100.0) << "distance, km";
}

TEST_F(ErfaReference, SunAgreesWithEpv00)
{
    DifferenceStatistics s;
    for (int i = 0; i < InstantCount; ++i) {
        const double jd = InstantAt(i);
        ComputeSunAndMoon(astro::CenturiesSince1900(jd), true);
        s.Add(Ours(Sun), ReferenceSun(jd));
    }
    Report("Sun", s);
    // The solar theory is good to about 0.01 deg (36"); sampled every 3.7 days
    // over these 400 years it differs from EPV00 by at most 34.3" in longitude.
    // Its latitude is zero, the true one stays within 1.2". Its radius
    // vector leaves out the Earth's monthly 4670 km about the Earth-Moon
    // barycentre and the planetary perturbations: at most 12400 km.
    EXPECT_LT(s.Max[0], 40.0) << "longitude, arcsec";
    EXPECT_LT(s.Max[1], 2.0) << "latitude, arcsec";
    EXPECT_LT(s.Max[2], 15000.0) << "distance, km";
}

}  // namespace
