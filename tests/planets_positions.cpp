// Planetary positions: the Kepler solution, the true anomaly, the two-body
// places with Full false against an independent rotation of the orbit, and
// the geocentric place against the vector difference planet - Earth.

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "astro/Coordinates.h"
#include "ephemeris/Ephemeris.h"
#include "tests/LongDoubleExpect.h"
#include "planets/Planets.h"

namespace {

using namespace ephemeris;
using namespace planets;
using astro::AstroConstants;
using astro::NormalizeAngle;

constexpr BodyIndex ComputedPlanets[] = { Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune };

// Instants for the table-driven cases: 1800, 1900 (T = 0), 1992, 2150 (JD).
constexpr long double Instants[] = { 2378496.5L, 2415020.0L, 2448724.5L, 2506302.25L };

class PlanetPositionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        astro::InitAstroConstants();
        InitEphemeris();
    }
    void TearDown() override { InitPlanetaryElements(); }  // some cases edit the element rows
};

// Angle difference reduced into (-pi, pi].
long double AngleDifference(long double a, long double b)
{
    return std::remainder(a - b, AstroConstants.TwoPi);
}

// E - e sin E = M by Newton's method to full precision.
long double KeplerSolutionByNewton(long double M, long double e)
{
    long double E = M;
    for (int n = 0; n < 50; ++n) E = E - (E - e * std::sin(E) - M) / (1.0L - e * std::cos(E));
    return E;
}

TEST_F(PlanetPositionsTest, SolveKeplerReturnsSmallMeanAnomaliesAtOnce)
{
    for (const long double M : { 0.0L, PlanetKeplerTolerance, -PlanetKeplerTolerance, 1e-5L, -0.0001L }) {
        SCOPED_TRACE(LongDoubleText(M));
        EXPECT_EQ(SolveKepler(M, 0.2L, PlanetKeplerTolerance), M);
    }
}

// The fixed-point iteration stops once two iterates differ by at most the
// tolerance: then |E - e sin E - M| <= e tolerance, and E lies within
// e/(1 - e) tolerance of the exact solution.
TEST_F(PlanetPositionsTest, SolveKeplerStopsWithinTheTolerance)
{
    struct Case { long double M, e; };
    const Case cases[] = { { 0.001L, 0.2056L }, { 1.0L, 0.0934L }, { 3.0L, 0.2056L }, { 5.5L, 0.0483L },
                           { -2.0L, 0.2056L }, { 6.2L, 0.0090L } };
    for (const Case& c : cases) {
        SCOPED_TRACE(LongDoubleText(c.M));
        const long double E = SolveKepler(c.M, c.e, PlanetKeplerTolerance);
        EXPECT_LE(std::fabs(E - c.e * std::sin(E) - c.M), c.e * PlanetKeplerTolerance);
        EXPECT_LD_NEAR(E, KeplerSolutionByNewton(c.M, c.e), c.e / (1.0L - c.e) * PlanetKeplerTolerance);
    }
    // A tolerance of 0 runs the iteration to its fixed point.
    EXPECT_LD_NEAR(SolveKepler(1.0L, 0.2L, 0.0L), KeplerSolutionByNewton(1.0L, 0.2L), 1e-18L);
}

TEST_F(PlanetPositionsTest, TrueAnomalyAgainstTheHalfAngleForm)
{
    for (const long double e : { 0.0L, 0.0483L, 0.2056L }) {
        for (const long double E : { 0.0L, 0.5L, 2.0L, 3.0L, astro::Pi, 3.5L, 5.0L, 6.2L, -1.0L }) {
            SCOPED_TRACE(LongDoubleText(E) + " e " + LongDoubleText(e));
            const long double v = TrueAnomaly(E, e);
            const long double expected = 2.0L * std::atan2(std::sqrt(1.0L + e) * std::sin(E / 2.0L),
                                                           std::sqrt(1.0L - e) * std::cos(E / 2.0L));
            EXPECT_GE(v, 0.0L);
            EXPECT_LE(v, AstroConstants.TwoPi);
            EXPECT_LD_NEAR(AngleDifference(v, expected), 0.0L, 1e-17L);  // rounding of atan, sqrt, tan
        }
    }
}

// With Full false each planet lies on its mean-element ellipse: the
// heliocentric vector r (cos O cos u - sin O sin u cos i, sin O cos u +
// cos O sin u cos i, sin u sin i), u = omega + v, with v from the exact
// Kepler solution. The bound is the Kepler tolerance's effect, below
// e/(1 - e) 1.75e-4 rad times (1 + e)/(1 - e) in the true anomaly.
TEST_F(PlanetPositionsTest, TwoBodyPlacesWithoutPerturbations)
{
    for (const long double jd : Instants) {
        ComputeAllBodies(astro::CenturiesSince1900(jd), false);
        for (const BodyIndex k : ComputedPlanets) {
            SCOPED_TRACE(LongDoubleText(jd) + " body " + std::to_string(k));
            const long double e = OrbitEccentricity[k];
            const long double a = PlanetaryElements.SemiMajorAxis[k];
            const long double E = KeplerSolutionByNewton(MeanAnomaly[k], e);
            const long double v = 2.0L * std::atan2(std::sqrt(1.0L + e) * std::sin(E / 2.0L),
                                                    std::sqrt(1.0L - e) * std::cos(E / 2.0L));
            const long double u = PerihelionArgument[k] + v;
            const long double O = NodeLongitude[k];
            const long double i = OrbitInclination[k];
            const long double x = std::cos(O) * std::cos(u) - std::sin(O) * std::sin(u) * std::cos(i);
            const long double y = std::sin(O) * std::cos(u) + std::cos(O) * std::sin(u) * std::cos(i);
            const long double z = std::sin(u) * std::sin(i);
            const long double angleBound = 0.6L * PlanetKeplerTolerance;  // e <= 0.21: 0.26 * 1.53 = 0.4 times
            EXPECT_LD_NEAR(AngleDifference(HelioLongitude[k], std::atan2(y, x)), 0.0L, angleBound);
            EXPECT_LD_NEAR(HelioLatitude[k], std::asin(z), angleBound);
            EXPECT_LD_NEAR(HelioDistance[k], a * (1.0L - e * std::cos(E)), a * e * angleBound);
            EXPECT_GE(HelioLongitude[k], 0.0L);
            EXPECT_LT(HelioLongitude[k], AstroConstants.TwoPi);
        }
    }
}

// Perihelion passage: with L = Omega = omega = 0 at T = 0 the mean anomaly
// is 0, E = v = 0 and r = a (1 - e) exactly.
TEST_F(PlanetPositionsTest, PerihelionPassageGivesTheShortestDistanceExactly)
{
    PlanetaryElements.MeanLongitude[Mars] = {};
    PlanetaryElements.PerihelionArgument[Mars] = {};
    PlanetaryElements.NodeLongitude[Mars] = {};
    ComputeAllBodies(0.0L, false);
    EXPECT_EQ(MeanAnomaly[Mars], 0.0L);
    EXPECT_EQ(HelioDistance[Mars], 1.5236883L * (1.0L - 0.0933129L));
    EXPECT_EQ(HelioLongitude[Mars], 0.0L);
    EXPECT_EQ(HelioLatitude[Mars], 0.0L);
}

// Steps 12-14 against the difference of the planet's and the Earth's
// heliocentric vectors (the Earth opposite the Sun at distance R).
TEST_F(PlanetPositionsTest, GeocentricPlaceIsPlanetMinusEarth)
{
    for (const bool full : { false, true }) {
        for (const long double jd : Instants) {
            ComputeAllBodies(astro::CenturiesSince1900(jd), full);
            long double xe, ye, ze;
            astro::SphericalToRectangular(HelioDistance[Earth], HelioLongitude[Earth], HelioLatitude[Earth], xe, ye, ze);
            for (const BodyIndex k : ComputedPlanets) {
                SCOPED_TRACE(LongDoubleText(jd) + " body " + std::to_string(k) + (full ? " full" : ""));
                long double xp, yp, zp;
                astro::SphericalToRectangular(HelioDistance[k], HelioLongitude[k], HelioLatitude[k], xp, yp, zp);
                const long double x = xp - xe, y = yp - ye, z = zp - ze;
                const long double distance = std::sqrt(x * x + y * y + z * z);
                // Rounding of a few operations on vectors of up to 31 AU.
                EXPECT_LD_NEAR(GeoDistance[k], distance, 1e-16L);
                EXPECT_LD_NEAR(AngleDifference(GeoLongitude[k], std::atan2(y, x)), 0.0L, 1e-17L);
                EXPECT_LD_NEAR(GeoLatitude[k], std::asin(z / distance), 1e-17L);
                EXPECT_GE(GeoLongitude[k], 0.0L);
                EXPECT_LT(GeoLongitude[k], AstroConstants.TwoPi);
            }
        }
    }
}

TEST_F(PlanetPositionsTest, PlanetAtZeroLatitudeHasZeroGeocentricLatitude)
{
    PlanetaryElements.OrbitInclination[Venus] = {};
    const long double T = astro::CenturiesSince1900(2448724.5L);
    ComputeAllBodies(T, false);
    EXPECT_EQ(HelioLatitude[Venus], 0.0L);
    EXPECT_EQ(GeoLatitude[Venus], 0.0L);
    const long double d = HelioLongitude[Venus] - GeoLongitude[Sun];
    const long double y = std::sin(d) * HelioDistance[Venus];
    const long double x = GeoDistance[Sun] + std::cos(d) * HelioDistance[Venus];
    EXPECT_EQ(GeoDistance[Venus], std::sqrt(x * x + y * y));
}

TEST_F(PlanetPositionsTest, FullSeriesMovesThePlanets)
{
    const long double T = astro::CenturiesSince1900(2448724.5L);
    ComputeAllBodies(T, false);
    long double twoBody[BodyCount];
    std::memcpy(twoBody, HelioLongitude, sizeof twoBody);
    long double twoBodyMeanAnomaly[BodyCount];
    std::memcpy(twoBodyMeanAnomaly, MeanAnomaly, sizeof twoBodyMeanAnomaly);
    ComputeAllBodies(T, true);
    for (const BodyIndex k : ComputedPlanets) {
        SCOPED_TRACE(k);
        EXPECT_NE(HelioLongitude[k], twoBody[k]);
        EXPECT_EQ(MeanAnomaly[k], twoBodyMeanAnomaly[k]);  // the stored mean elements stay unperturbed
    }
}

TEST_F(PlanetPositionsTest, RepeatedCallsGiveIdenticalTablesAndLeaveEarthAndPlutoAlone)
{
    const long double T = astro::CenturiesSince1900(2506302.25L);
    ComputeAllBodies(T, true);
    const EphemerisTablesRecord first = EphemerisTables;
    ComputeAllBodies(T, true);
    // Entry by entry (the padding of the extended values is not compared).
    const long double* before = &first.MeanLongitude[0];
    const long double* after = &EphemerisTables.MeanLongitude[0];
    for (std::size_t n = 0; n < sizeof first / sizeof(long double); ++n) EXPECT_EQ(before[n], after[n]) << n;
    for (long double* array : { HelioLongitude, HelioLatitude, HelioDistance, GeoLongitude, GeoLatitude, GeoDistance }) {
        EXPECT_EQ(array[Pluto], 0.0L);
    }
    EXPECT_EQ(GeoLongitude[Earth], 0.0L);
    EXPECT_EQ(GeoLatitude[Earth], 0.0L);
    EXPECT_EQ(GeoDistance[Earth], 0.0L);
    EXPECT_EQ(HelioDistance[Earth], GeoDistance[Sun]);
}

}  // namespace
