#include <gtest/gtest.h>

#include <cmath>

#include "astro/Angles.h"
#include "tests/LongDoubleExpect.h"

using namespace astro;

namespace {

class AnglesTest : public ::testing::Test {
protected:
    void SetUp() override { InitAstroConstants(); }
};

constexpr long double Ulp = 1e-18L;  // a few units of the extended format near 1

TEST_F(AnglesTest, ConstantsAreTheExtendedValuesInOrder)
{
    EXPECT_EQ(AstroConstants.TwoPi, 2.0L * Pi);
    EXPECT_EQ(AstroConstants.HalfPi, Pi / 2.0L);
    EXPECT_LD_NEAR(AstroConstants.RadiansPerDegree, Pi / 180.0L, Ulp / 100.0L);
    EXPECT_EQ(AstroConstants.Obliquity, 0.409092804L);
    EXPECT_EQ(AstroConstants.DaysPerCentury, 36525.0L);
    EXPECT_EQ(AstroConstants.JulianDay1900, 2415020.0L);
    EXPECT_EQ(AstroConstants.EarthRadiusInAU, 6378.165L / 149598000.0L);
    EXPECT_LD_NEAR(AstroConstants.EarthRadiusInAU, 4.2635362772e-5L, 1e-15L);  // value known to 11 digits
    // The extended format keeps more than a double: pi differs from its double rounding.
    EXPECT_NE(Pi, static_cast<long double>(static_cast<double>(Pi)));
}

TEST_F(AnglesTest, NormalizeAngleReducesIntoOneTurn)
{
    const struct {
        long double x, expected;
    } cases[] = {
        {0.0L, 0.0L},
        {7.0L, 7.0L - AstroConstants.TwoPi},
        {-0.5L, AstroConstants.TwoPi - 0.5L},
        {-AstroConstants.TwoPi, AstroConstants.TwoPi},  // the 32-bit cut keeps exact negative turns at 2pi
        {-2.0L * AstroConstants.TwoPi, AstroConstants.TwoPi},
        {AstroConstants.TwoPi, 0.0L},
        {100.0L, 100.0L - 15.0L * AstroConstants.TwoPi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(LongDoubleText(c.x));
        EXPECT_LD_NEAR(NormalizeAngle(c.x), c.expected, 1e-17L);
    }
}

TEST_F(AnglesTest, ArcSinAndArcCosAtTheirEdges)
{
    EXPECT_EQ(ArcSin(1.0L), AstroConstants.HalfPi);
    EXPECT_EQ(ArcSin(-1.0L), -AstroConstants.HalfPi);
    EXPECT_EQ(ArcCos(1.0L), 0.0L);
    EXPECT_LD_NEAR(ArcCos(0.5L), Pi / 3.0L, Ulp);
    EXPECT_LD_NEAR(ArcSin(0.5L), Pi / 6.0L, Ulp);
    EXPECT_LD_NEAR(ArcCos(-1.0L), Pi, Ulp);
}

TEST_F(AnglesTest, TanGuardsWhereTheCosineVanishes)
{
    constexpr long double Infinite = 9.999999999e999L;
    EXPECT_EQ(Tan(AstroConstants.HalfPi), Infinite);
    EXPECT_EQ(Tan(4.71238898038468985769L), -Infinite);  // the extended value nearest 3pi/2
    // 2e-16 away from the pole the ordinary quotient is taken: large but finite.
    const long double nearPole = Tan(AstroConstants.HalfPi - 2e-16L);
    EXPECT_GT(nearPole, 1e15L);
    EXPECT_LT(nearPole, 1e16L);
    EXPECT_LD_NEAR(Tan(-Pi / 4.0L), -1.0L, 1e-17L);  // reduced to 7pi/4 first
    EXPECT_LD_NEAR(std::atan(Tan(AstroConstants.HalfPi)), AstroConstants.HalfPi, Ulp);
}

TEST_F(AnglesTest, PowerAndDegreeConversions)
{
    EXPECT_LD_NEAR(Power(8.0L, 2.0L / 3.0L), 4.0L, 1e-17L);
    EXPECT_LD_NEAR(DegToRad(180.0L), Pi, Ulp);
    EXPECT_LD_NEAR(RadToDeg(Pi), 180.0L, 1e-16L);
    EXPECT_LD_NEAR(DegToRad(5.15L), 0.0898844564777L, 1e-13L);  // value known to 12 digits
}

TEST_F(AnglesTest, AngularDistanceTakesBothBranches)
{
    const long double oneDegree = DegToRad(1.0L);
    const struct {
        const char* name;
        long double lon1, lat1, lon2, lat2, expected, tolerance;
    } cases[] = {
        // Across longitude 0, small-angle form with the cosine of the first latitude.
        {"across 0h", 0.001L, 0.2L, AstroConstants.TwoPi - 0.001L, 0.2L, 0.002L * std::cos(0.2L), 1e-9L},
        {"1 deg in latitude, arc cosine", 1.0L, 0.3L, 1.0L, 0.3L + oneDegree, oneDegree, 1e-15L},
        {"0.1 deg in latitude, small angle", 1.0L, 0.3L, 1.0L, 0.3L + oneDegree / 10.0L, oneDegree / 10.0L, 1e-15L},
        {"same point", 2.0L, -0.4L, 2.0L, -0.4L, 0.0L, 0.0L},
        {"opposite points", 0.0L, 0.0L, Pi, 0.0L, Pi, 1e-9L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LD_NEAR(AngularDistance(c.lon1, c.lat1, c.lon2, c.lat2), c.expected, c.tolerance);
    }
}

}  // namespace
