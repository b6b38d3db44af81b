/*
 * Checks the conversions between rectangular, spherical, ecliptic and equatorial coordinates
 * against closed-form values and against each other. Expected values come from geometry where an
 * angle is known exactly, and otherwise from converting there and back or from a second function
 * that must agree. Longitudes need the most care, since some results come back negative: a test
 * states the raw value where that is the behaviour to keep, and reduces both sides where only the
 * direction matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "astro/Angles.h"
#include "astro/Coordinates.h"
#include "tests/LongDoubleExpect.h"

using namespace astro;

namespace {

class CoordinatesTest : public ::testing::Test {
protected:
    // Runs before each test, so the obliquity one test writes into the global record does not
    // reach the next.
    void SetUp() override { InitAstroConstants(); }
};

constexpr long double Tight = 1e-17L;  // rounding of a few operations near 1

TEST_F(CoordinatesTest, RectangularToSphericalQuadrantsAndAxes)
{
    // The arctangent of y/x alone is pi/4 for both (1, 1) and (-1, -1); the table wants 5pi/4 for
    // the second. With x and y both zero the longitude is a convention: pi/2 on the z axis, 0 at
    // the origin.
    const struct {
        long double x, y, z, distance, longitude, latitude;
    } cases[] = {
        {1, 1, 0, std::sqrt(2.0L), Pi / 4, 0},
        {-1, 1, 0, std::sqrt(2.0L), 3 * Pi / 4, 0},
        {-1, -1, 0, std::sqrt(2.0L), 5 * Pi / 4, 0},
        {1, -1, 0, std::sqrt(2.0L), 7 * Pi / 4, 0},
        {-1, 0, 0, 1, Pi, 0},
        {2, 0, 0, 2, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {0, 2, 0, 2, Pi / 2, 0},
        {0, -2, 0, 2, -Pi / 2, 0},  // the one longitude outside [0, 2pi)
        {0, 0, 5, 5, Pi / 2, Pi / 2},
        {0, 0, -5, 5, Pi / 2, -Pi / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << static_cast<double>(c.x) << ", " << static_cast<double>(c.y)
                                        << ", " << static_cast<double>(c.z) << ")");
        // No case expects -1, so an output left unwritten fails.
        long double distance = -1, longitude = -1, latitude = -1;
        RectangularToSpherical(c.x, c.y, c.z, distance, longitude, latitude);
        EXPECT_LD_NEAR(distance, c.distance, Tight);
        EXPECT_LD_NEAR(longitude, c.longitude, Tight);
        EXPECT_LD_NEAR(latitude, c.latitude, Tight);
    }
}

// The planets take the longitude alone: it must be the very value of the
// full conversion, whatever the height.
TEST_F(CoordinatesTest, PlaneLongitudeIsTheLongitudeOfTheFullConversion)
{
    const long double planes[][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {-1, 0}, {2, 0}, {0, 2}, {0, -2},
                                     {0.3L, -1e-9L}, {-4.5L, 2.25L}, {1e-12L, -3.0L}};
    for (const auto& p : planes) {
        for (const long double z : {1.0L, -0.7L, 0.0L, 250.0L}) {
            SCOPED_TRACE(testing::Message() << static_cast<double>(p[0]) << ", " << static_cast<double>(p[1])
                                            << ", " << static_cast<double>(z));
            long double distance, longitude, latitude;
            RectangularToSpherical(p[0], p[1], z, distance, longitude, latitude);
            EXPECT_EQ(PlaneLongitude(p[0], p[1]), longitude);
        }
    }
}

TEST_F(CoordinatesTest, SphericalRoundTripReducesTheLongitude)
{
    // Longitudes -0.7 and 8.0 lie outside one turn and must return as about 5.583 and 1.717, while
    // 4.0 returns unchanged.
    const long double points[][3] = {{1.5L, 0.3L, 0.2L}, {2.0L, -0.7L, -0.4L}, {0.5L, 4.0L, 1.2L}, {3.0L, 8.0L, 0.0L}};
    for (const auto& p : points) {
        SCOPED_TRACE(LongDoubleText(p[1]));
        long double x, y, z, distance, longitude, latitude;
        SphericalToRectangular(p[0], p[1], p[2], x, y, z);
        RectangularToSpherical(x, y, z, distance, longitude, latitude);
        EXPECT_LD_NEAR(distance, p[0], 1e-17L);
        EXPECT_LD_NEAR(latitude, p[2], 1e-17L);
        EXPECT_LD_NEAR(longitude, NormalizeAngle(p[1]), 1e-17L);
    }
}

TEST_F(CoordinatesTest, EclipticToEquatorialOnTheEcliptic)
{
    const long double eps = AstroConstants.Obliquity;
    const struct {
        long double lambda, alpha, delta;
    } cases[] = {
        {0, 0, 0},
        {Pi / 2, Pi / 2, eps},
        {Pi, Pi, 0},
        {3 * Pi / 2, 3 * Pi / 2, -eps},
    };
    // Adding one radian moves the seam at 0 away from the expected angles: -pi/2 and 3pi/2 both
    // become about 5.712.
    for (const auto& c : cases) {
        SCOPED_TRACE(LongDoubleText(c.lambda));
        long double alpha, delta;
        EclipticToEquatorial(c.lambda, 0.0L, alpha, delta);
        // At the poles of the ecliptic cosine the quadrant is a matter of rounding: compare within one turn.
        EXPECT_LD_NEAR(NormalizeAngle(alpha + 1.0L), NormalizeAngle(c.alpha + 1.0L), 1e-15L);
        EXPECT_LD_NEAR(delta, c.delta, 1e-17L);
    }
    // Just past 3pi/2 the right ascension comes out slightly above -pi/2, unreduced.
    long double alpha, delta;
    // The result is about -1.56; callers wanting [0, 2pi) must reduce it themselves.
    EclipticToEquatorial(3 * Pi / 2 + 0.01L, 0.0L, alpha, delta);
    EXPECT_LT(alpha, 0.0L);
    EXPECT_GT(alpha, -Pi / 2);
}

TEST_F(CoordinatesTest, EclipticToEquatorialUsesTheCurrentObliquity)
{
    long double alpha, delta;
    // At longitude pi/2 the declination equals the obliquity. Two different values are tried, so
    // one kept from the first call would show.
    AstroConstants.Obliquity = 0.4L;
    EclipticToEquatorial(Pi / 2, 0.0L, alpha, delta);
    EXPECT_LD_NEAR(delta, 0.4L, 1e-17L);
    AstroConstants.Obliquity = 0.3L;
    EclipticToEquatorial(Pi / 2, 0.0L, alpha, delta);
    EXPECT_LD_NEAR(delta, 0.3L, 1e-17L);
}

}  // namespace
