// The solar and lunar theories: worked values, values at T = 0, and the
// relations between the entries that one call writes.

#include <cmath>

#include <gtest/gtest.h>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "ephemeris/Ephemeris.h"
#include "tests/LongDoubleExpect.h"
#include "ephemeris/LunarTerms.h"
#include "ephemeris/Moon.h"
#include "ephemeris/Sun.h"

namespace {

using namespace ephemeris;
using astro::AstroConstants;

// 1992 April 12, 0h: T = 0.922778918548939.
constexpr long double WorkedJulianDay = 2448724.5L;

class SunMoonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        astro::InitAstroConstants();
        InitEphemeris();
    }
    static long double WorkedT() { return astro::CenturiesSince1900(WorkedJulianDay); }
    // The horizontal parallax (rad) behind the Moon's distance.
    static long double Parallax() { return std::asin(AstroConstants.EarthRadiusInAU / GeoDistance[Moon]); }
};

TEST_F(SunMoonTest, WorkedTimeArgument)
{
    EXPECT_LD_NEAR(WorkedT(), 0.922778918548939L, 5e-16L);  // value given to 15 decimals
}

TEST_F(SunMoonTest, SunWorkedValues)
{
    ComputeSun(WorkedT());
    // Tolerances: half a unit of the last digit given.
    EXPECT_LD_NEAR(MeanAnomaly[Sun], 1.7041422L, 5e-8L);
    EXPECT_LD_NEAR(GeoLongitude[Sun], 0.38990631L, 5e-9L);
    EXPECT_LD_NEAR(GeoDistance[Sun], 1.0024955L, 5e-8L);
    EXPECT_LD_NEAR(AstroConstants.Obliquity, 0.40911016L, 5e-9L);
}

TEST_F(SunMoonTest, SunAtOriginOfTime)
{
    ComputeSun(0.0L);
    // With T = 0 every polynomial is its constant term, already within one turn.
    EXPECT_LD_NEAR(MeanLongitude[Sun], 4.88162797289697L, 5e-15L);  // given to 14 decimals
    EXPECT_EQ(MeanAnomaly[Sun], 6.25658352219465L);
    EXPECT_EQ(OrbitEccentricity[Sun], 0.01675104L);
    EXPECT_EQ(AstroConstants.Obliquity, 0.409319747L);
    EXPECT_EQ(AstroConstants.TSquared, 0.0L);
    EXPECT_EQ(AstroConstants.TCubed, 0.0L);
    // The equation of the centre is about 2 deg at most and follows sin M.
    const long double C = GeoLongitude[Sun] - MeanLongitude[Sun];
    EXPECT_LD_NEAR(C, 0.03350089686L * std::sin(6.25658352219465L), 4e-4L);  // the sin 2M, 3M terms
}

TEST_F(SunMoonTest, SunRelationsHoldForEveryInstant)
{
    for (const long double T : {-3.0L, -1.0e-3L, 0.0L, 0.5L, 0.922778918548939L, 1.0L, 2.99L}) {
        SCOPED_TRACE(LongDoubleText(T));
        ComputeSun(T);
        EXPECT_EQ(AstroConstants.TSquared, T * T);
        EXPECT_EQ(AstroConstants.TCubed, T * (T * T));
        for (const long double angle : {MeanLongitude[Sun], MeanAnomaly[Sun], GeoLongitude[Sun], HelioLongitude[Earth]}) {
            EXPECT_GE(angle, 0.0L);
            EXPECT_LT(angle, AstroConstants.TwoPi);
        }
        long double opposite = HelioLongitude[Earth] - GeoLongitude[Sun];
        if (opposite < 0.0L) opposite += AstroConstants.TwoPi;
        EXPECT_LD_NEAR(opposite, astro::Pi, 1e-17L);  // rounding of one reduction
        EXPECT_EQ(HelioDistance[Earth], GeoDistance[Sun]);
        EXPECT_EQ(GeoLatitude[Sun], 0.0L);
        EXPECT_EQ(HelioLatitude[Sun], 0.0L);
        EXPECT_EQ(HelioLatitude[Earth], 0.0L);
        EXPECT_EQ(GeoDistance[Earth], 0.0L);
        // Within perihelion and aphelion for an eccentricity below 0.0172.
        EXPECT_GT(GeoDistance[Sun], 0.9828L);
        EXPECT_LT(GeoDistance[Sun], 1.0172L);
    }
}

TEST_F(SunMoonTest, MoonWorkedValues)
{
    struct Case {
        bool Full;
        long double Longitude, Latitude, Parallax;
    };
    const Case cases[] = {
        {true, 2.3241047L, -0.0563600L, 0.0173133L},
        {false, 2.3239401L, -0.0563969L, 0.0173278L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Full ? "full series" : "short series");
        ComputeSunAndMoon(WorkedT(), c.Full);
        // Tolerances: half a unit of the 7th decimal given.
        EXPECT_LD_NEAR(GeoLongitude[Moon], c.Longitude, 5e-8L);
        EXPECT_LD_NEAR(GeoLatitude[Moon], c.Latitude, 5e-8L);
        EXPECT_LD_NEAR(Parallax(), c.Parallax, 5e-8L);
        if (c.Full) {
            EXPECT_LD_NEAR(GeoDistance[Moon] / AstroConstants.EarthRadiusInAU, 57.76196L, 5e-6L);  // 5 decimals given
        }
    }
}

TEST_F(SunMoonTest, FullAndShortSeriesShareTheMeanElements)
{
    for (const long double T : {-2.0L, 0.0L, 0.922778918548939L, 1.7L}) {
        SCOPED_TRACE(LongDoubleText(T));
        ComputeSunAndMoon(T, false);
        const long double shortValues[] = {MeanLongitude[Moon], MeanAnomaly[Moon], NodeLongitude[Moon],
                                           GeoLongitude[Moon], GeoLatitude[Moon], GeoDistance[Moon]};
        ComputeSunAndMoon(T, true);
        EXPECT_EQ(MeanLongitude[Moon], shortValues[0]);
        EXPECT_EQ(MeanAnomaly[Moon], shortValues[1]);
        EXPECT_EQ(NodeLongitude[Moon], shortValues[2]);
        // The rows of the full series add up to a few arc minutes at most
        // (the absolute sums of their coefficients).
        long double dLambda = std::fabs(GeoLongitude[Moon] - shortValues[3]);
        dLambda = std::fmin(dLambda, AstroConstants.TwoPi - dLambda);
        EXPECT_GT(dLambda, 0.0L);
        EXPECT_LT(dLambda, 0.0032L);
        EXPECT_NE(GeoLatitude[Moon], shortValues[4]);
        EXPECT_LT(std::fabs(GeoLatitude[Moon] - shortValues[4]), 0.0013L);
        EXPECT_NE(GeoDistance[Moon], shortValues[5]);
    }
}

TEST_F(SunMoonTest, MoonAtOriginOfTime)
{
    ComputeSunAndMoon(0.0L, true);
    // The node is stored without corrections: its constant term.
    EXPECT_LD_NEAR(NodeLongitude[Moon], 4.52360151485191L, 5e-15L);  // given to 14 decimals
    // L' and M' carry only the small additive corrections of the long-period terms.
    const long double A = std::sin(0.893608577L);
    const long double V = 0.00006918485155L * std::sin(6.0486130557L);
    const long double S = std::sin(4.52360151485191L);
    EXPECT_LD_NEAR(MeanLongitude[Moon], 4.71996657167832L + 0.000004066617L * A + V + 0.00003427826L * S, 1e-14L);
    EXPECT_LD_NEAR(MeanAnomaly[Moon], 5.16800033992714L + 0.00001425934L * A + V + 0.00004434882L * S, 1e-14L);
}

TEST_F(SunMoonTest, MoonTakesItsSolarValuesFromTheLastSolarComputation)
{
    // ComputeMoon reads T^2, T^3 and the Sun's mean anomaly that ComputeSun
    // left; the drivers keep the two at the same T.
    ComputeSunAndMoon(WorkedT(), true);
    const long double longitude = GeoLongitude[Moon];
    ComputeSun(WorkedT() + 0.001L);  // 36.5 days later: the Sun's mean anomaly moves 0.1 turn
    ComputeMoon(WorkedT(), true);
    EXPECT_GT(std::fabs(GeoLongitude[Moon] - longitude), 1e-4L);  // the E terms in M: up to 0.004 rad
    ComputeSun(WorkedT());
    ComputeMoon(WorkedT(), true);
    EXPECT_EQ(GeoLongitude[Moon], longitude);
}

TEST_F(SunMoonTest, MoonStaysInItsRanges)
{
    // Every 500 days over 1800 to 2200: longitude within one turn,
    // latitude within the orbit's inclination plus its largest terms, and
    // parallax within the bounds its coefficients allow.
    for (long double T = -1.0L; T <= 3.0L; T += 0.0137L) {
        SCOPED_TRACE(LongDoubleText(T));
        ComputeSunAndMoon(T, true);
        EXPECT_GE(GeoLongitude[Moon], 0.0L);
        EXPECT_LT(GeoLongitude[Moon], AstroConstants.TwoPi);
        EXPECT_LT(std::fabs(GeoLatitude[Moon]), 0.0925L);  // 5.3 deg
        EXPECT_GT(Parallax(), 0.0152L);
        EXPECT_LT(Parallax(), 0.0180L);
        EXPECT_GT(MeanAnomaly[Moon], -0.00013L);
        EXPECT_LT(MeanAnomaly[Moon], AstroConstants.TwoPi + 0.00013L);
    }
}

}  // namespace
