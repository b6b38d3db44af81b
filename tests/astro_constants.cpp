// The constants that code without global state uses are the values the
// start-up stores, and the angle helpers need no start-up.

#include <array>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "astro/Coordinates.h"

namespace {

using namespace astro;

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

TEST(AstroConstantValues, AreWhatTheStartUpStores)
{
    InitAstroConstants();
    EXPECT_TRUE(SameBits(AstroConstants.Obliquity, StartValues.Obliquity));
    EXPECT_TRUE(SameBits(AstroConstants.TwoPi, StartValues.TwoPi));
    EXPECT_TRUE(SameBits(AstroConstants.HalfPi, StartValues.HalfPi));
    EXPECT_TRUE(SameBits(AstroConstants.RadiansPerDegree, StartValues.RadiansPerDegree));
    EXPECT_TRUE(SameBits(AstroConstants.AstronomicalUnit, StartValues.AstronomicalUnit));
    EXPECT_TRUE(SameBits(AstroConstants.EarthRadius, StartValues.EarthRadius));
    // Divided at run time by the start-up and at compile time here: one rounding each, the same.
    EXPECT_TRUE(SameBits(AstroConstants.EarthRadiusInAU, StartValues.EarthRadiusInAU));
    EXPECT_TRUE(SameBits(AstroConstants.DaysPerCentury, StartValues.DaysPerCentury));
    EXPECT_TRUE(SameBits(AstroConstants.JulianDay1900, StartValues.JulianDay1900));
}

// With AstroConstants wiped (as before any start-up, or by a stray write),
// the helpers give the values they give after the start-up: they read only
// constants.
TEST(AstroConstantValues, HelpersNeedNoStartUp)
{
    auto evaluate = [] {
        return std::array<long double, 10>{NormalizeAngle(7.0L),
                                           NormalizeAngle(-2.0L * Pi),
                                           ArcSin(1.0L),
                                           ArcSin(0.3L),
                                           ArcCos(0.5L),
                                           Tan(-Pi / 4.0L),
                                           AngularDistance(0.001L, 0.2L, 6.28L, 0.2L),
                                           PlaneLongitude(0.0L, -1.0L),
                                           PlaneLongitude(-1.0L, -1e-3L),
                                           CenturiesSince1900(2448724.5L)};
    };
    InitAstroConstants();
    const auto expected = evaluate();
    const AstroConstantsRecord saved = AstroConstants;
    long double* member = &AstroConstants.Obliquity;
    for (std::size_t i = 0; i < sizeof AstroConstants / sizeof(long double); ++i) member[i] = std::nanl("");
    const auto actual = evaluate();
    AstroConstants = saved;
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(SameBits(actual[i], expected[i])) << "helper " << i;
}

}  // namespace
