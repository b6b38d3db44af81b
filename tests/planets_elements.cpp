// The planetary element tables and the ephemeris start-up: values at T = 0,
// the empty rows of the Earth and Pluto, the entries cleared at start-up,
// and the stage-1 mean elements that ComputePlanets stores.

#include <gtest/gtest.h>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "ephemeris/Ephemeris.h"
#include "tests/LongDoubleExpect.h"
#include "tests/StartUpCheck.h"
#include "planets/Planets.h"
#include "ephemeris/Sun.h"

namespace {

using namespace ephemeris;
using namespace planets;
using astro::NormalizeAngle;

constexpr BodyIndex ComputedPlanets[] = { Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune };

class PlanetaryElementsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        astro::InitAstroConstants();
        InitEphemeris();
    }
};

bool IsZero(const ElementPolynomial& p) { return p.c0 == 0.0L && p.c1 == 0.0L && p.c2 == 0.0L && p.c3 == 0.0L; }

TEST_F(PlanetaryElementsTest, EarthAndPlutoRowsAreZero)
{
    for (const BodyIndex k : { Earth, Pluto }) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(IsZero(PlanetaryElements.MeanLongitude[k]));
        EXPECT_EQ(PlanetaryElements.SemiMajorAxis[k], 0.0L);
        EXPECT_TRUE(IsZero(PlanetaryElements.OrbitEccentricity[k]));
        EXPECT_TRUE(IsZero(PlanetaryElements.OrbitInclination[k]));
        EXPECT_TRUE(IsZero(PlanetaryElements.PerihelionArgument[k]));
        EXPECT_TRUE(IsZero(PlanetaryElements.NodeLongitude[k]));
    }
    for (const BodyIndex k : ComputedPlanets) {
        SCOPED_TRACE(k);
        EXPECT_GT(PlanetaryElements.SemiMajorAxis[k], 0.0L);
    }
}

TEST_F(PlanetaryElementsTest, StartUpClearsTheEntriesNoComputationWrites)
{
    ExpectStartUpClearsTheEntriesNoComputationWrites(InitPlanetaryElements);
}

// At T = 0 every element is its c0 (angles reduced into one turn where stored so).
TEST_F(PlanetaryElementsTest, MeanElementsAtOriginOfTimeAreTheConstantTerms)
{
    ComputeSun(0.0L);
    ComputePlanets(0.0L, true);
    for (const BodyIndex k : ComputedPlanets) {
        SCOPED_TRACE(k);
        EXPECT_EQ(MeanLongitude[k], NormalizeAngle(PlanetaryElements.MeanLongitude[k].c0));
        EXPECT_EQ(OrbitEccentricity[k], PlanetaryElements.OrbitEccentricity[k].c0);
        EXPECT_EQ(OrbitInclination[k], PlanetaryElements.OrbitInclination[k].c0);
        EXPECT_EQ(PerihelionArgument[k], NormalizeAngle(PlanetaryElements.PerihelionArgument[k].c0));
        EXPECT_EQ(NodeLongitude[k], NormalizeAngle(PlanetaryElements.NodeLongitude[k].c0));
        EXPECT_EQ(MeanAnomaly[k], NormalizeAngle((MeanLongitude[k] - NodeLongitude[k]) - PerihelionArgument[k]));
    }
    // Spot values, as the element tables give them.
    EXPECT_EQ(MeanLongitude[Mercury], 3.1098115697L);
    EXPECT_EQ(OrbitEccentricity[Jupiter], 0.04833475L);
    EXPECT_EQ(OrbitInclination[Neptune], 0.03105363109L);
    EXPECT_EQ(NodeLongitude[Uranus], 1.282417512L);
    EXPECT_EQ(PlanetaryElements.SemiMajorAxis[Saturn], 9.554747L);
}

// The polynomial uses T^2 and T^3 from ComputeSun, with every coefficient.
TEST_F(PlanetaryElementsTest, CubicTermsEnterTwoCenturiesOn)
{
    const long double T = 2.0L;
    ComputeSun(T);
    ComputePlanets(T, false);
    // Saturn's mean longitude: 4.652426047 + 21.354275905 T + 5.6635934e-6 T^2 - 1.012291e-7 T^3.
    const long double L = 4.652426047L + 21.354275905L * 2.0L + 5.6635934e-6L * 4.0L - 1.012291e-7L * 8.0L;
    EXPECT_LD_NEAR(MeanLongitude[Saturn], NormalizeAngle(L), 1e-16L);  // rounding of a few additions
    // Jupiter's eccentricity: 0.04833475 + 0.00016418 T - 4.676e-7 T^2 - 1.7e-9 T^3.
    EXPECT_LD_NEAR(OrbitEccentricity[Jupiter], 0.04833475L + 0.00032836L - 1.8704e-6L - 1.36e-8L, 1e-18L);
    // Mars's node: 0.8514836942 + 0.01345634367 T - 2.44356e-8 T^2 - 9.3026e-8 T^3.
    EXPECT_LD_NEAR(NodeLongitude[Mars], 0.8514836942L + 0.02691268734L - 9.77424e-8L - 7.44208e-7L, 1e-18L);
}

}  // namespace
