// Heliocentric places of the planets against ERFA's eraPlan94 (Simon et al.
// 1994), rotated from the J2000 mean equator into the mean ecliptic and
// equinox of date with eraEcm06, at instants spread over 1800-2200 (JD as TT).
//
// The bounds hold the truncated series of this theory to what an independent
// implementation of the same series gives against eraPlan94, with a margin of
// at most 1.3 times; the test prints its measured table.

#include <cmath>
#include <cstdio>

#include <erfa.h>
#include <gtest/gtest.h>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "ephemeris/Ephemeris.h"
#include "tests/LongDoubleExpect.h"
#include "planets/Planets.h"

namespace {

using namespace ephemeris;

constexpr double FirstJulianDay = 2378496.5;  // 1800 Jan 1, 0h TT
constexpr double LastJulianDay = 2524593.5;   // 2200 Jan 1, 0h TT
constexpr int InstantCount = 301;

struct PlanetBounds {
    BodyIndex Body;
    int ErfaNumber;           // np of eraPlan94 (3 is the Earth-Moon barycentre)
    const char* Name;
    double LongitudeDegrees;  // largest |difference| accepted
    double LatitudeDegrees;
    double DistanceAU;
};

// Longitude: an independent implementation of these series (with the same
// Jupiter and Saturn coefficients) differs from eraPlan94 by at most about
// Mercury 0.005 deg, Venus 0.002, Mars 0.04, Jupiter 0.05, Saturn 0.20,
// Uranus 0.023, Neptune 0.22; the bounds are 1.3 times those figures.
// Latitude and distance: about 1.3 times the largest differences measured
// here (the table this test prints). Saturn's and Uranus's distances carry
// their radius corrections in units of 1e-7 AU and differ by up to 0.037 AU.
constexpr PlanetBounds Planets[] = {
//                        longitude  latitude  distance
//                        deg        deg       AU
    { Mercury, 1, "Mercury", 0.0065,  0.0013,   1.8e-5 },
    { Venus,   2, "Venus",   0.0026,  0.00045,  1.7e-5 },
    { Mars,    4, "Mars",    0.052,   0.0017,   1.7e-4 },
    { Jupiter, 5, "Jupiter", 0.065,   0.0021,   9.3e-4 },
    { Saturn,  6, "Saturn",  0.26,    0.0128,   0.047 },
    { Uranus,  7, "Uranus",  0.030,   0.0035,   0.048 },
    { Neptune, 8, "Neptune", 0.286,   0.0082,   1.45e-3 },
};

struct Place {
    double Longitude;  // rad
    double Latitude;   // rad
    double Distance;   // AU
};

// eraPlan94's heliocentric place, ecliptic and mean equinox of date.
Place ReferencePlace(int erfaNumber, double jd)
{
    double pv[2][3];
    eraPlan94(jd, 0.0, erfaNumber, pv);
    double rm[3][3];
    eraEcm06(jd, 0.0, rm);
    double p[3];
    eraRxp(rm, pv[0], p);
    Place place{};
    eraC2s(p, &place.Longitude, &place.Latitude);
    place.Distance = eraPm(p);
    return place;
}

double WrappedDifference(double a, double b)
{
    return std::remainder(a - b, 2.0 * M_PI);
}

double Degrees(double radians) { return static_cast<double>(astro::RadToDeg(radians)); }

struct Statistic {
    double Max = 0.0;
    double SumOfSquares = 0.0;
    void Add(double x)
    {
        Max = std::fmax(Max, std::fabs(x));
        SumOfSquares += x * x;
    }
    double Rms(int n) const { return std::sqrt(SumOfSquares / n); }
};

class PlanetsAgainstErfa : public ::testing::Test {
protected:
    void SetUp() override
    {
        astro::InitAstroConstants();
        InitEphemeris();
    }
};

TEST_F(PlanetsAgainstErfa, HeliocentricPlacesOver1800To2200)
{
    Statistic longitude[BodyCount], latitude[BodyCount], distance[BodyCount];
    for (int n = 0; n < InstantCount; ++n) {
        const double jd = FirstJulianDay + (LastJulianDay - FirstJulianDay) * n / (InstantCount - 1);
        ComputeAllBodies(astro::CenturiesSince1900(static_cast<long double>(jd)), true);
        for (const PlanetBounds& planet : Planets) {
            const Place reference = ReferencePlace(planet.ErfaNumber, jd);
            const int k = planet.Body;
            longitude[k].Add(WrappedDifference(static_cast<double>(HelioLongitude[k]), reference.Longitude));
            latitude[k].Add(static_cast<double>(HelioLatitude[k]) - reference.Latitude);
            distance[k].Add(static_cast<double>(HelioDistance[k]) - reference.Distance);
        }
    }

    std::printf("Heliocentric places minus eraPlan94 (mean ecliptic of date), %d instants 1800-2200\n",
                InstantCount);
    std::printf("%-8s %12s %12s %12s %12s %12s %12s\n", "planet", "lon max deg", "lon rms deg", "lat max deg",
                "lat rms deg", "r max AU", "r rms AU");
    for (const PlanetBounds& planet : Planets) {
        const int k = planet.Body;
        std::printf("%-8s %12.5f %12.5f %12.5f %12.5f %12.3e %12.3e\n", planet.Name,
                    Degrees(longitude[k].Max), Degrees(longitude[k].Rms(InstantCount)), Degrees(latitude[k].Max),
                    Degrees(latitude[k].Rms(InstantCount)),
                    distance[k].Max, distance[k].Rms(InstantCount));
    }

    for (const PlanetBounds& planet : Planets) {
        SCOPED_TRACE(planet.Name);
        const int k = planet.Body;
        EXPECT_LE(Degrees(longitude[k].Max), planet.LongitudeDegrees);
        EXPECT_LE(Degrees(latitude[k].Max), planet.LatitudeDegrees);
        EXPECT_LE(distance[k].Max, planet.DistanceAU);
    }
}

}  // namespace
