// The value functions of the ephemeris against the drivers' façade: at many
// instants, for the full and the short series, every record member is bit for
// bit the table entry that the driver stores, and the value functions give
// the same bits with the globals and start-up tables wiped, so that they
// read none of them.

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "ephemeris/Ephemeris.h"
#include "tests/LongDoubleExpect.h"
#include "planets/PlanetaryElements.h"

namespace {

using namespace ephemeris;
using astro::AstroConstants;

// The 80 bits of the x87 extended format (the rest of the object is padding).
::testing::AssertionResult SameBits(const char* actualExpr, const char* expectedExpr, long double actual,
                                    long double expected)
{
    if (std::memcmp(&actual, &expected, 10) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actualExpr << " = " << LongDoubleText(actual) << " but "
                                         << expectedExpr << " = " << LongDoubleText(expected);
}
#define EXPECT_SAME_BITS(actual, expected) EXPECT_PRED_FORMAT2(SameBits, actual, expected)

// Every member of a record made of long doubles alone, bit for bit.
template <class Record>
bool SameRecordBits(const Record& a, const Record& b)
{
    static_assert(sizeof(Record) % sizeof(long double) == 0, "a record of long doubles");
    const auto* x = reinterpret_cast<const unsigned char*>(&a);
    const auto* y = reinterpret_cast<const unsigned char*>(&b);
    for (std::size_t i = 0; i < sizeof(Record); i += sizeof(long double)) {
        if (std::memcmp(x + i, y + i, 10) != 0) return false;
    }
    return true;
}

// Instants from -6000 to +6000 (T -79 .. +41 centuries), irregularly spaced
// so that the reductions and branches are met in every phase, plus the
// worked example and the origin.
std::vector<long double> Instants()
{
    std::vector<long double> T = {0.0L, 0.922778918548939L, -81.2L, 40.9L};
    for (int i = -400; i <= 400; ++i) T.push_back(i * 0.10293L + 0.000731L * (i % 13) - 19.0L);
    return T;
}

class EphemerisValueFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        astro::InitAstroConstants();
        InitEphemeris();
    }
    void TearDown() override
    {
        astro::InitAstroConstants();
        InitEphemeris();
    }
};

void ExpectSolarArgumentsInGlobals(const SolarArguments& a)
{
    EXPECT_SAME_BITS(a.TSquared, AstroConstants.TSquared);
    EXPECT_SAME_BITS(a.TCubed, AstroConstants.TCubed);
    EXPECT_SAME_BITS(a.MeanLongitude, MeanLongitude[Sun]);
    EXPECT_SAME_BITS(a.MeanAnomaly, MeanAnomaly[Sun]);
    EXPECT_SAME_BITS(a.Obliquity, AstroConstants.Obliquity);
}

void ExpectSunInTables(const SunRecord& s)
{
    ExpectSolarArgumentsInGlobals(s.Solar);
    EXPECT_SAME_BITS(s.GeoLongitude, GeoLongitude[Sun]);
    EXPECT_SAME_BITS(s.GeoDistance, GeoDistance[Sun]);
    EXPECT_SAME_BITS(s.OrbitEccentricity, OrbitEccentricity[Sun]);
    EXPECT_SAME_BITS(s.EarthHelioLongitude, HelioLongitude[Earth]);
    EXPECT_SAME_BITS(s.GeoDistance, HelioDistance[Earth]);
}

void ExpectMoonInTables(const MoonRecord& m)
{
    EXPECT_SAME_BITS(m.GeoLongitude, GeoLongitude[Moon]);
    EXPECT_SAME_BITS(m.GeoLatitude, GeoLatitude[Moon]);
    EXPECT_SAME_BITS(m.GeoDistance, GeoDistance[Moon]);
    EXPECT_SAME_BITS(m.MeanLongitude, MeanLongitude[Moon]);
    EXPECT_SAME_BITS(m.MeanAnomaly, MeanAnomaly[Moon]);
    EXPECT_SAME_BITS(m.NodeLongitude, NodeLongitude[Moon]);
}

void ExpectPlanetsInTables(const planets::PlanetRecords& places)
{
    for (const BodyIndex k : planets::ComputedPlanets) {
        SCOPED_TRACE(k);
        const planets::PlanetRecord& p = places.Of[k];
        EXPECT_SAME_BITS(p.MeanLongitude, MeanLongitude[k]);
        EXPECT_SAME_BITS(p.OrbitEccentricity, OrbitEccentricity[k]);
        EXPECT_SAME_BITS(p.OrbitInclination, OrbitInclination[k]);
        EXPECT_SAME_BITS(p.PerihelionArgument, PerihelionArgument[k]);
        EXPECT_SAME_BITS(p.NodeLongitude, NodeLongitude[k]);
        EXPECT_SAME_BITS(p.MeanAnomaly, MeanAnomaly[k]);
        EXPECT_SAME_BITS(p.HelioLongitude, HelioLongitude[k]);
        EXPECT_SAME_BITS(p.HelioLatitude, HelioLatitude[k]);
        EXPECT_SAME_BITS(p.HelioDistance, HelioDistance[k]);
        EXPECT_SAME_BITS(p.GeoLongitude, GeoLongitude[k]);
        EXPECT_SAME_BITS(p.GeoLatitude, GeoLatitude[k]);
        EXPECT_SAME_BITS(p.GeoDistance, GeoDistance[k]);
    }
}

void ExpectAllBodiesInTables(const AllBodiesRecord& b)
{
    ExpectSunInTables(b.Sun);
    ExpectMoonInTables(b.Moon);
    ExpectPlanetsInTables(b.Planets);
    EXPECT_SAME_BITS(b.MoonHeliocentric.Longitude, HelioLongitude[Moon]);
    EXPECT_SAME_BITS(b.MoonHeliocentric.Latitude, HelioLatitude[Moon]);
    EXPECT_SAME_BITS(b.MoonHeliocentric.Distance, HelioDistance[Moon]);
}

TEST_F(EphemerisValueFunctions, EveryDriverStoresTheValueFunctionsBits)
{
    for (const long double T : Instants()) {
        for (const bool full : {true, false}) {
            SCOPED_TRACE(LongDoubleText(T) + (full ? " full" : " short"));
            ComputeAllBodies(T, full);
            ExpectAllBodiesInTables(AllBodiesAt(T, full));
            ConvertAllToEquatorial();
            long double sinEps, cosEps;
            astro::SinCos(AstroConstants.Obliquity, sinEps, cosEps);
            for (int body = 0; body < BodyCount; ++body) {
                const EquatorialPlace e = EquatorialPlaceOf(GeoLongitude[body], GeoLatitude[body], sinEps, cosEps);
                EXPECT_SAME_BITS(e.RightAscension, RightAscension[body]) << body;
                EXPECT_SAME_BITS(e.Declination, Declination[body]) << body;
            }

            ComputeSunAndMoon(T, full);
            ExpectSunInTables(SunAt(T));
            ExpectMoonInTables(MoonAt(T, full));
            ExpectSolarArgumentsInGlobals(MoonAt(T, full).Solar);

            ComputeSunAndMoon(T + 0.37L, full);  // another instant's Sun in the tables
            ComputeMoonAlone(T, full);
            ExpectMoonInTables(MoonAt(T, full));
            ExpectSolarArgumentsInGlobals(SolarArgumentsAt(T));
        }
    }
}

// The façade's ComputeMoon takes the Sun's values from the tables, as the
// drivers' order requires: after ComputeSun for another T it is the Moon of
// those solar arguments.
TEST_F(EphemerisValueFunctions, ComputeMoonTakesTheSolarArgumentsInTheTables)
{
    const long double T1 = 0.9L, T2 = 1.3L;
    ComputeSun(T1);
    ComputeMoon(T2, true);
    ExpectMoonInTables(MoonAt(T2, true, SolarArgumentsAt(T1)));
    EXPECT_NE(GeoLongitude[Moon], MoonAt(T2, true).GeoLongitude);
}

// With every global wiped (NaN in AstroConstants, EphemerisTables and the
// start-up's PlanetaryElements), the value functions still give the bits
// they give after the start-ups: they read none of it.
TEST_F(EphemerisValueFunctions, ValueFunctionsReadNoGlobals)
{
    const std::vector<long double> instants = {-40.5L, -1.0L, 0.922778918548939L, 3.7L, 25.0L};
    std::vector<AllBodiesRecord> expected;
    for (const long double T : instants) {
        for (const bool full : {true, false}) expected.push_back(AllBodiesAt(T, full));
    }

    // Restored at the end: slot 0 of the element table is not written by the start-up.
    const astro::AstroConstantsRecord savedConstants = AstroConstants;
    const EphemerisTablesRecord savedTables = EphemerisTables;
    const planets::PlanetaryElementsRecord savedElements = planets::PlanetaryElements;
    const long double nan = std::nanl("");
    long double* constants = &AstroConstants.Obliquity;
    for (std::size_t i = 0; i < sizeof AstroConstants / sizeof(long double); ++i) constants[i] = nan;
    long double* tables = &EphemerisTables.MeanLongitude[0];
    for (std::size_t i = 0; i < sizeof EphemerisTables / sizeof(long double); ++i) tables[i] = nan;
    long double* elements = &planets::PlanetaryElements.MeanLongitude[0].c0;
    for (std::size_t i = 0; i < sizeof planets::PlanetaryElements / sizeof(long double); ++i) elements[i] = nan;

    std::size_t n = 0;
    for (const long double T : instants) {
        for (const bool full : {true, false}) {
            SCOPED_TRACE(LongDoubleText(T) + (full ? " full" : " short"));
            const AllBodiesRecord actual = AllBodiesAt(T, full);
            const AllBodiesRecord& e = expected[n++];
            EXPECT_TRUE(SameRecordBits(actual.Sun, e.Sun));
            EXPECT_SAME_BITS(actual.Moon.GeoLongitude, e.Moon.GeoLongitude);
            EXPECT_SAME_BITS(actual.Moon.GeoLatitude, e.Moon.GeoLatitude);
            EXPECT_SAME_BITS(actual.Moon.GeoDistance, e.Moon.GeoDistance);
            EXPECT_SAME_BITS(actual.Moon.MeanAnomaly, e.Moon.MeanAnomaly);
            EXPECT_SAME_BITS(actual.Moon.Solar.Obliquity, e.Moon.Solar.Obliquity);
            for (const BodyIndex k : planets::ComputedPlanets) {
                SCOPED_TRACE(k);
                EXPECT_SAME_BITS(actual.Planets.Of[k].GeoLongitude, e.Planets.Of[k].GeoLongitude);
                EXPECT_SAME_BITS(actual.Planets.Of[k].GeoLatitude, e.Planets.Of[k].GeoLatitude);
                EXPECT_SAME_BITS(actual.Planets.Of[k].GeoDistance, e.Planets.Of[k].GeoDistance);
                EXPECT_SAME_BITS(actual.Planets.Of[k].HelioDistance, e.Planets.Of[k].HelioDistance);
            }
            EXPECT_SAME_BITS(actual.MoonHeliocentric.Longitude, e.MoonHeliocentric.Longitude);
            EXPECT_SAME_BITS(actual.MoonHeliocentric.Distance, e.MoonHeliocentric.Distance);
        }
    }
    AstroConstants = savedConstants;
    EphemerisTables = savedTables;
    planets::PlanetaryElements = savedElements;
}

// Threads computing every body at once, beside a thread that rewrites the
// tables through the drivers, get the serial bits (built with
// -DMOONKEPLER_TSAN=ON, ThreadSanitizer also reports any shared access).
TEST_F(EphemerisValueFunctions, ThreadsGetTheSerialBits)
{
    constexpr int ThreadCount = 6;
    const std::vector<long double> instants = Instants();
    auto instantOf = [&](int thread, std::size_t i) { return instants[(i * 7 + thread * 3) % instants.size()]; };
    constexpr std::size_t PerThread = 200;
    std::vector<std::vector<AllBodiesRecord>> serial(ThreadCount), parallel(ThreadCount);
    for (int t = 0; t < ThreadCount; ++t) {
        for (std::size_t i = 0; i < PerThread; ++i) serial[t].push_back(AllBodiesAt(instantOf(t, i), t % 2 == 0));
    }
    std::thread tablesWriter([] {
        for (int i = 0; i < 1000; ++i) ComputeAllBodies(-3.0L + i * 7e-3L, true);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < PerThread; ++i) parallel[t].push_back(AllBodiesAt(instantOf(t, i), t % 2 == 0));
        });
    }
    for (std::thread& thread : threads) thread.join();
    tablesWriter.join();
    for (int t = 0; t < ThreadCount; ++t) {
        for (std::size_t i = 0; i < PerThread; ++i) {
            SCOPED_TRACE("thread " + std::to_string(t) + " instant " + std::to_string(i));
            EXPECT_TRUE(SameRecordBits(parallel[t][i].Sun, serial[t][i].Sun));
            EXPECT_TRUE(SameRecordBits(parallel[t][i].Moon, serial[t][i].Moon));
            EXPECT_TRUE(SameRecordBits(parallel[t][i].Planets, serial[t][i].Planets));
            EXPECT_TRUE(SameRecordBits(parallel[t][i].MoonHeliocentric, serial[t][i].MoonHeliocentric));
        }
    }
}

// The check values of the value functions' headers.
TEST_F(EphemerisValueFunctions, CheckValues)
{
    const long double T = 0.922778918548939L;  // JD 2448724.5
    const AllBodiesRecord b = AllBodiesAt(T, true);
    EXPECT_LD_NEAR(b.Sun.Solar.MeanAnomaly, 1.7041422L, 5e-8L);  // rad, given to 8 digits
    EXPECT_LD_NEAR(b.Sun.Solar.Obliquity, 0.40911016L, 5e-9L);
    EXPECT_LD_NEAR(b.Sun.GeoLongitude, 0.38990631L, 5e-9L);
    EXPECT_LD_NEAR(b.Sun.GeoDistance, 1.0024955L, 5e-8L);  // AU
    EXPECT_LD_NEAR(b.Moon.GeoLongitude, 2.3241047L, 5e-8L);
    EXPECT_LD_NEAR(b.Moon.GeoLatitude, -0.0563600L, 5e-8L);
    EXPECT_LD_NEAR(b.Moon.GeoDistance / astro::StartValues.EarthRadiusInAU, 57.76196L, 5e-6L);  // Earth radii
    const planets::PlanetRecord& jupiter = b.Planets.Of[Jupiter];
    EXPECT_LD_NEAR(jupiter.GeoLongitude, 2.7085145L, 5e-8L);
    EXPECT_LD_NEAR(jupiter.GeoLatitude, 0.0233617L, 5e-8L);
    EXPECT_LD_NEAR(jupiter.GeoDistance, 4.6792493L, 5e-8L);  // AU
    EXPECT_LD_NEAR(b.MoonHeliocentric.Longitude, 3.5292085L, 5e-8L);
    EXPECT_LD_NEAR(b.MoonHeliocentric.Latitude, -0.0001383L, 5e-8L);
    EXPECT_LD_NEAR(b.MoonHeliocentric.Distance, 1.0033721L, 5e-8L);  // AU
    long double sinEps, cosEps;
    astro::SinCos(b.Moon.Solar.Obliquity, sinEps, cosEps);
    const EquatorialPlace moon = EquatorialPlaceOf(b.Moon.GeoLongitude, b.Moon.GeoLatitude, sinEps, cosEps);
    EXPECT_LD_NEAR(moon.RightAscension, 2.3506547L, 5e-8L);
    EXPECT_LD_NEAR(moon.Declination, 0.2403266L, 5e-8L);
}

// The report program's element table is the constant table's copy.
TEST_F(EphemerisValueFunctions, StartUpCopiesTheConstantElementTable)
{
    EXPECT_TRUE(SameRecordBits(planets::PlanetaryElements, planets::PlanetaryElementTable));
}

}  // namespace
