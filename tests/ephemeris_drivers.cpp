// The ephemeris drivers: which entries each one writes, the Moon's
// heliocentric place, the conversion to right ascension and declination and
// the start-up zeroing.

#include <cmath>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "ephemeris/Ephemeris.h"
#include "tests/LongDoubleExpect.h"
#include "tests/StartUpCheck.h"

namespace {

using namespace ephemeris;
using astro::AstroConstants;

// Julian centuries of 36525 days from JD 2415020.0: (2448724.5 - 2415020.0) / 36525 =
// 0.92277891854...
constexpr long double WorkedT = 0.922778918548939L;  // JD 2448724.5
// Far outside the range of an angle in radians and exactly representable, so an untouched entry
// can be tested with plain equality.
constexpr long double Sentinel = 12345.0L;

// Results and constants live in global variables that every test overwrites, so each test starts
// from a fresh set-up instead of what the one before left.
class EphemerisDrivers : public ::testing::Test {
protected:
    void SetUp() override
    {
        astro::InitAstroConstants();
        InitEphemeris();
    }
};

// Geocentric ecliptic direction of a body rotated by the obliquity about the
// equinox direction: the equatorial unit vector, built without the conversion
// under test.
void EquatorialDirection(int body, long double obliquity, long double& x, long double& y, long double& z)
{
    const long double xe = std::cos(GeoLatitude[body]) * std::cos(GeoLongitude[body]);
    const long double ye = std::cos(GeoLatitude[body]) * std::sin(GeoLongitude[body]);
    const long double ze = std::sin(GeoLatitude[body]);
    x = xe;
    // The rotation is about the x axis, so x is unchanged. A body at longitude 90 degrees and
    // latitude 0 gives (0, cos, sin) of the obliquity: right ascension 90 degrees and declination
    // equal to the obliquity.
    y = ye * std::cos(obliquity) - ze * std::sin(obliquity);
    z = ye * std::sin(obliquity) + ze * std::cos(obliquity);
}

TEST_F(EphemerisDrivers, StartUpClearsTheEntriesNoComputationWrites)
{
    ExpectStartUpClearsTheEntriesNoComputationWrites(InitEphemeris);
}

TEST_F(EphemerisDrivers, SunAndMoonLeaveEverythingElseAsItWas)
{
    for (int body = 0; body < BodyCount; ++body) {
        // Set for the Sun, Earth and Moon as well: computing places must not convert them, which
        // is a separate call.
        RightAscension[body] = Declination[body] = Sentinel;
        if (body == Sun || body == Earth || body == Moon) continue;
        GeoLongitude[body] = GeoLatitude[body] = GeoDistance[body] = Sentinel;
        HelioLongitude[body] = HelioDistance[body] = Sentinel;
    }
    // The Moon's heliocentric entries are marked too, because this driver leaves them to
    // ComputeAllBodies.
    HelioLongitude[Moon] = HelioLatitude[Moon] = HelioDistance[Moon] = Sentinel;
    ComputeSunAndMoon(WorkedT, true);
    for (int body = 0; body < BodyCount; ++body) {
        SCOPED_TRACE(body);
        EXPECT_EQ(RightAscension[body], Sentinel);
        EXPECT_EQ(Declination[body], Sentinel);
        if (body == Sun || body == Earth || body == Moon) continue;
        EXPECT_EQ(GeoLongitude[body], Sentinel);
        EXPECT_EQ(HelioDistance[body], Sentinel);
    }
    EXPECT_EQ(HelioLongitude[Moon], Sentinel);
    EXPECT_EQ(HelioDistance[Moon], Sentinel);
    // Guards against a pass by a driver that writes nothing at all.
    EXPECT_NE(GeoLongitude[Moon], Sentinel);
}

TEST_F(EphemerisDrivers, MoonSeenFromTheSunIsTheEarthPlusTheGeocentricMoon)
{
    ComputeAllBodies(WorkedT, true);
    auto vector = [](long double r, long double lon, long double lat, long double v[3]) {
        v[0] = r * std::cos(lat) * std::cos(lon);
        v[1] = r * std::cos(lat) * std::sin(lon);
        v[2] = r * std::sin(lat);
    };
    long double earth[3], moon[3];
    vector(HelioDistance[Earth], HelioLongitude[Earth], HelioLatitude[Earth], earth);
    vector(HelioDistance[Moon], HelioLongitude[Moon], HelioLatitude[Moon], moon);
    // Subtracting the Earth's vector from the Moon's, both seen from the Sun, has to give back the
    // geocentric Moon.
    const long double d[3] = {moon[0] - earth[0], moon[1] - earth[1], moon[2] - earth[2]};
    const long double distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    EXPECT_LD_NEAR(distance, GeoDistance[Moon], 1e-15L);  // AU, rounding of 1 AU vectors
    // atan2 returns values from -pi to pi, so it can be compared directly only while the longitude
    // is below pi. An error of 1e-15 AU over 0.0026 AU is about 4e-13 rad, inside the tolerance.
    EXPECT_LD_NEAR(std::atan2(d[1], d[0]), GeoLongitude[Moon], 1e-12L);  // rad: 1e-15 AU over 0.0026 AU; below pi here
    EXPECT_LD_NEAR(std::asin(d[2] / distance), GeoLatitude[Moon], 1e-12L);
    EXPECT_GE(HelioLongitude[Moon], 0.0L);
    EXPECT_LT(HelioLongitude[Moon], AstroConstants.TwoPi);
}

TEST_F(EphemerisDrivers, SeriesLengthChangesOnlyTheMoon)
{
    ComputeAllBodies(WorkedT, false);
    // Copied before the second call, which overwrites the same globals. The order has to match the
    // indices used below.
    const long double shortValues[] = {GeoLongitude[Sun], GeoDistance[Sun], MeanAnomaly[Sun],
                                       HelioLongitude[Earth], HelioDistance[Earth], AstroConstants.Obliquity,
                                       GeoLongitude[Moon], GeoLatitude[Moon], GeoDistance[Moon]};
    ComputeAllBodies(WorkedT, true);
    EXPECT_EQ(GeoLongitude[Sun], shortValues[0]);
    EXPECT_EQ(GeoDistance[Sun], shortValues[1]);
    EXPECT_EQ(MeanAnomaly[Sun], shortValues[2]);
    EXPECT_EQ(HelioLongitude[Earth], shortValues[3]);
    EXPECT_EQ(HelioDistance[Earth], shortValues[4]);
    EXPECT_EQ(AstroConstants.Obliquity, shortValues[5]);
    // The Moon has to differ, otherwise the flag would have no effect and the equalities above
    // would prove nothing.
    EXPECT_NE(GeoLongitude[Moon], shortValues[6]);
    EXPECT_NE(GeoLatitude[Moon], shortValues[7]);
    EXPECT_NE(GeoDistance[Moon], shortValues[8]);
}

TEST_F(EphemerisDrivers, EquatorialCoordinatesWithTheObliquityOfDate)
{
    for (const long double T : {-1.0L, 0.0L, WorkedT, 2.5L}) {
        SCOPED_TRACE(LongDoubleText(T));
        ComputeAllBodies(T, true);
        // Has to follow the computation, since it reads the geocentric places and the obliquity
        // that the computation leaves behind.
        ConvertAllToEquatorial();
        for (int body = 0; body < BodyCount; ++body) {
            SCOPED_TRACE(body);
            EXPECT_GE(RightAscension[body], 0.0L);
            EXPECT_LT(RightAscension[body], AstroConstants.TwoPi);
        }
        // No geocentric place: the zero direction, right ascension and declination 0.
        for (const int body : {Earth, Pluto}) {
            EXPECT_EQ(RightAscension[body], 0.0L);
            EXPECT_EQ(Declination[body], 0.0L);
        }
        for (const int body : {Sun, Moon}) {
            SCOPED_TRACE(body);
            long double x, y, z;
            EquatorialDirection(body, AstroConstants.Obliquity, x, y, z);
            // The vector has unit length, so its z component is the sine of the declination.
            EXPECT_LD_NEAR(Declination[body], std::asin(z), 1e-15L);  // rad, rounding
            const long double alpha = std::atan2(y, x);
            // atan2 gives negative angles for the second half of the circle, while the stored
            // value lies in 0 to 2 pi: -0.5 becomes about 5.783.
            EXPECT_LD_NEAR(RightAscension[body], alpha < 0.0L ? alpha + AstroConstants.TwoPi : alpha, 1e-15L);
        }
    }
}

TEST_F(EphemerisDrivers, ConversionUsesTheObliquityOfTheLastSolarComputation)
{
    // The obliquity of 1700 is 3.1' larger than that of 2100.
    ComputeSunAndMoon(-2.0L, true);
    // A copy, because the next call replaces the obliquity in the shared constants.
    const long double earlierObliquity = AstroConstants.Obliquity;
    ComputeSunAndMoon(2.0L, true);
    const long double sunLongitude = GeoLongitude[Sun];
    // Run again so that the last solar computation is the one for 1700; only then is the Sun's
    // longitude replaced by hand.
    ComputeSunAndMoon(-2.0L, true);
    GeoLongitude[Sun] = sunLongitude;  // the Sun of 2100 with the obliquity of 1700
    ConvertAllToEquatorial();
    long double x, y, z;
    EquatorialDirection(Sun, earlierObliquity, x, y, z);
    // 3.1' is about 9e-4 rad, so using the obliquity of 2100 would miss this tolerance by many
    // orders of magnitude.
    EXPECT_LD_NEAR(Declination[Sun], std::asin(z), 1e-15L);
}

TEST_F(EphemerisDrivers, OneBodyConversionIsTheAllBodiesConversionForThatBody)
{
    for (const long double T : {-25.0L, -1.0L, WorkedT, 2.5L, 300.0L}) {
        for (const int body : {Sun, Mars, Moon}) {
            SCOPED_TRACE(LongDoubleText(T) + " body " + std::to_string(body));
            ComputeAllBodies(T, true);
            ConvertAllToEquatorial();
            const long double alpha = RightAscension[body];
            const long double delta = Declination[body];
            // Clears the converted body too, so the values compared below can only come from the
            // single-body call.
            for (int other = 0; other < BodyCount; ++other) RightAscension[other] = Declination[other] = Sentinel;
            ConvertToEquatorial(static_cast<BodyIndex>(body));
            EXPECT_EQ(RightAscension[body], alpha);  // bit for bit: the same operations
            EXPECT_EQ(Declination[body], delta);
            for (int other = 0; other < BodyCount; ++other) {
                if (other == body) continue;
                EXPECT_EQ(RightAscension[other], Sentinel) << "body " << other;
                EXPECT_EQ(Declination[other], Sentinel) << "body " << other;
            }
        }
    }
    // The single conversion needs no more than the Sun and Moon driver before it. The tolerance is
    // half a unit of the seventh decimal, the last one given.
    ComputeSunAndMoon(WorkedT, true);
    ConvertToEquatorial(Moon);
    EXPECT_LD_NEAR(RightAscension[Moon], 2.3506547L, 5e-8L);  // rad, check value to 8 digits
    EXPECT_LD_NEAR(Declination[Moon], 0.2403266L, 5e-8L);
}

TEST_F(EphemerisDrivers, MoonAloneIsTheSunAndMoonWithoutTheSunsPlace)
{
    for (const long double T : {-327.0L, -1.0L, WorkedT, 2.5L, 300.0L}) {
        for (const bool full : {true, false}) {
            SCOPED_TRACE(LongDoubleText(T) + (full ? " full" : " short"));
            ComputeSunAndMoon(T, full);
            // Besides the Moon's place this covers the mean elements and the shared constants, as
            // later calls read those too.
            const long double expected[] = {GeoLongitude[Moon],   GeoLatitude[Moon],        GeoDistance[Moon],
                                            MeanAnomaly[Moon],    MeanLongitude[Moon],      NodeLongitude[Moon],
                                            MeanAnomaly[Sun],     MeanLongitude[Sun],       AstroConstants.Obliquity,
                                            AstroConstants.TSquared, AstroConstants.TCubed};
            // 37 years later, every entry holds another value, so one that ComputeMoonAlone
            // forgets to write cannot pass by being left over.
            ComputeSunAndMoon(T + 0.37L, full);  // another instant's values everywhere
            // Has to come after the call above, which would overwrite the marks.
            GeoLongitude[Sun] = GeoDistance[Sun] = HelioLongitude[Earth] = HelioDistance[Earth] = Sentinel;
            ComputeMoonAlone(T, full);
            // Same order as the expected list; the loop pairs the two by index.
            const long double actual[] = {GeoLongitude[Moon],   GeoLatitude[Moon],        GeoDistance[Moon],
                                          MeanAnomaly[Moon],    MeanLongitude[Moon],      NodeLongitude[Moon],
                                          MeanAnomaly[Sun],     MeanLongitude[Sun],       AstroConstants.Obliquity,
                                          AstroConstants.TSquared, AstroConstants.TCubed};
            for (std::size_t i = 0; i < std::size(expected); ++i) {
                EXPECT_EQ(actual[i], expected[i]) << "entry " << i;  // bit for bit
            }
            // The Sun's place is not computed.
            EXPECT_EQ(GeoLongitude[Sun], Sentinel);
            EXPECT_EQ(GeoDistance[Sun], Sentinel);
            EXPECT_EQ(HelioLongitude[Earth], Sentinel);
            EXPECT_EQ(HelioDistance[Earth], Sentinel);
        }
    }
}

}  // namespace
