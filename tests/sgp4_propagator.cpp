// The propagator's contract beyond the reference runs: the epoch as a Julian
// Day, unusable sets, the error texts, and that Propagate depends on its
// argument alone (order of calls, several threads).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sgp4/ElementSet.h"
#include "sgp4/Sgp4.h"

namespace {

sgp4::ElementSet Set(int year, double day, double n, double e, double i, double node, double perigee, double m,
                     double bstar)
{
    sgp4::ElementSet set;
    set.EpochYear = year;
    set.EpochDay = day;
    set.MeanMotion = n;
    set.Eccentricity = e;
    set.Inclination = i;
    set.RightAscension = node;
    set.ArgumentOfPerigee = perigee;
    set.MeanAnomaly = m;
    set.BStar = bstar;
    return set;
}

bool SameBits(const sgp4::StateVector& a, const sgp4::StateVector& b)
{
    return a.Error == b.Error && std::memcmp(a.Position, b.Position, sizeof a.Position) == 0 &&
        std::memcmp(a.Velocity, b.Velocity, sizeof a.Velocity) == 0;
}

}  // namespace

TEST(Sgp4Epoch, JulianDayOfTheEpochDate)
{
    struct Row {
        int Year;
        double EpochDay;
        double Day;       // JD of 0h UTC of the date
        double Fraction;
    };
    const Row rows[] = {
        {2000, 1.5, 2451544.5, 0.5},                  // J2000 is 2000 Jan 1.5
        {1957, 277.0, 2436115.5, 0.0},                // 1957 Oct 4 (MJD 36115)
        {1980, 275.98708465, 2444513.5, 0.98708465},  // the report's SGP4 test epoch, 1980 Oct 1
        {2024, 366.25, 2460675.5, 0.25},              // leap year's last day, 2024 Dec 31
        {2100, 60.75, 2488128.5, 0.75},               // 2100 is no leap year: day 60 is Mar 1
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.Year) + " day " + std::to_string(row.EpochDay));
        sgp4::ElementSet set;
        set.EpochYear = row.Year;
        set.EpochDay = row.EpochDay;
        const sgp4::SplitJulianDay jd = sgp4::EpochJulianDay(set);
        EXPECT_EQ(jd.Day, row.Day);
        // The fraction keeps the epoch's digits: exactly EpochDay minus its whole days.
        EXPECT_EQ(jd.Fraction, row.EpochDay - std::floor(row.EpochDay));
        EXPECT_NEAR(jd.Fraction, row.Fraction, 6e-14);  // EpochDay's resolution: 5.7e-14 at day 275
    }
}

TEST(Sgp4Errors, UnusableSetsReportTheirCodeOnEveryCall)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* What;
        double MeanMotion;  // rev/day
        double Eccentricity;
        int Code;
    };
    const Row rows[] = {
        {"eccentricity 1", 15.0, 1.0, sgp4::MeanEccentricityOutOfRange},
        {"negative eccentricity", 15.0, -0.01, sgp4::MeanEccentricityOutOfRange},
        {"eccentricity not a number", 15.0, nan, sgp4::MeanEccentricityOutOfRange},
        {"mean motion 0", 0.0, 0.001, sgp4::MeanMotionNegative},
        {"negative mean motion", -2.0, 0.001, sgp4::MeanMotionNegative},
        {"mean motion not a number", nan, 0.001, sgp4::MeanMotionNegative},
        // Perigee radius 0.7 a = 6370 km, inside the 6378 km earth radius, and at
        // perigee at epoch: decayed at epoch.
        {"perigee inside the earth", 10.0, 0.3, sgp4::SatelliteDecayed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.What);
        const sgp4::Sgp4Propagator propagator(Set(2026, 100.0, row.MeanMotion, row.Eccentricity, 51.6, 10.0, 20.0,
                                                  0.0, 1e-4));
        EXPECT_EQ(propagator.InitError(), row.Code);
        for (double t : {0.0, 60.0, -1440.0}) {
            const sgp4::StateVector state = propagator.Propagate(t);
            EXPECT_EQ(state.Error, row.Code) << "at " << t << " min";
        }
    }
}

TEST(Sgp4Errors, EveryCodeHasItsOwnOneLineText)
{
    std::set<std::string> texts;
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(code);
        const std::string text = sgp4::Sgp4ErrorText(code);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find('\n'), std::string::npos);
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 8u);
    EXPECT_STREQ(sgp4::Sgp4ErrorText(99), "unknown error code");
}

// Elements far outside any orbit overflow the theory without meeting its
// own tests; the state that is not finite is an error, never a result.
TEST(Sgp4Errors, StatesThatAreNotFiniteAreAnError)
{
    struct Row {
        const char* What;
        double MeanMotion;  // rev/day
        double BStar;       // 1/earth radii
    };
    const Row rows[] = {
        {"mean motion 1e100", 1e100, 1e-4},
        {"mean motion 1e300", 1e300, 0.0},
        {"B* 1e300", 15.5, 1e300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.What);
        const sgp4::Sgp4Propagator propagator(Set(2026, 100.0, row.MeanMotion, 0.001, 51.6, 10.0, 20.0, 0.0, row.BStar));
        for (double t : {0.0, 60.0, -1440.0}) {
            const sgp4::StateVector state = propagator.Propagate(t);
            if (state.Error != sgp4::NoError) continue;
            for (int i = 0; i < 3; ++i) {
                EXPECT_TRUE(std::isfinite(state.Position[i])) << "at " << t << " min";
                EXPECT_TRUE(std::isfinite(state.Velocity[i])) << "at " << t << " min";
            }
        }
        EXPECT_NE(propagator.Propagate(60.0).Error, sgp4::NoError);
    }
    const sgp4::Sgp4Propagator huge(Set(2026, 100.0, 1e100, 0.001, 51.6, 10.0, 20.0, 0.0, 1e-4));
    EXPECT_EQ(huge.Propagate(0.0).Error, sgp4::NonFiniteState);
}

// Propagate restarts the resonance integration from epoch: a state depends
// on the time alone, not on earlier calls, and one propagator serves several
// threads.
TEST(Sgp4Propagation, StateDependsOnTheTimeAloneAndThreadsShareOnePropagator)
{
    const sgp4::ElementSet sets[] = {
        Set(2006, 176.33215444, 2.00491383, 0.6877146, 64.1586, 279.0717, 264.7651, 20.2257, 1.1873e-4),  // half day
        Set(2006, 177.04061740, 1.00778054, 0.0026640, 3.8536, 80.0121, 311.0977, 48.3000, 1e-4),         // one day
        Set(2026, 150.0, 0.0366, 0.05, 18.3, 12.0, 300.0, 100.0, 0.0),                                    // Moon-like
        Set(2026, 100.25, 15.5, 0.0007, 51.64, 210.0, 80.0, 280.0, 3e-4),                                  // near earth
    };
    const std::vector<double> times = {0.0, 719.0, 720.0, 721.0, 1440.0, 5000.0, -720.0, -3000.5, 20000.0, 100.0};
    for (const sgp4::ElementSet& set : sets) {
        SCOPED_TRACE("n = " + std::to_string(set.MeanMotion));
        const sgp4::Sgp4Propagator propagator(set);
        ASSERT_EQ(propagator.InitError(), sgp4::NoError);
        std::vector<sgp4::StateVector> forward;
        for (double t : times)
            forward.push_back(propagator.Propagate(t));
        // Reverse order, each time freshly after a far time of the other sign.
        for (std::size_t k = times.size(); k-- > 0;) {
            propagator.Propagate(-times[k] * 3.0 - 1.0);
            EXPECT_TRUE(SameBits(propagator.Propagate(times[k]), forward[k])) << "at " << times[k] << " min";
        }
        // Four threads, each through all times.
        std::vector<std::vector<sgp4::StateVector>> results(4);
        std::vector<std::thread> threads;
        for (auto& result : results)
            threads.emplace_back([&propagator, &times, &result] {
                for (int repeat = 0; repeat < 50; ++repeat)
                    for (double t : times)
                        result.push_back(propagator.Propagate(t));
            });
        for (std::thread& thread : threads)
            thread.join();
        for (const auto& result : results)
            for (std::size_t k = 0; k < result.size(); ++k)
                ASSERT_TRUE(SameBits(result[k], forward[k % times.size()])) << "at " << times[k % times.size()];
    }
}

TEST(Sgp4Propagation, TheoryFollowsThePeriod)
{
    // 225 minutes is the boundary: 6.4 rev/day is 225 min.
    EXPECT_FALSE(sgp4::Sgp4Propagator(Set(2026, 1.0, 6.45, 0.01, 30.0, 0, 0, 0, 0)).IsDeepSpace());
    EXPECT_TRUE(sgp4::Sgp4Propagator(Set(2026, 1.0, 6.35, 0.01, 30.0, 0, 0, 0, 0)).IsDeepSpace());
}

// The lunar-solar phases one propagator computes serve every set of its
// epoch at the same instant, bit for bit; phases of another epoch or another
// instant are not taken (the state is that of the plain call).
TEST(Sgp4Propagation, LunarSolarPhasesGiveThePlainStateBitForBit)
{
    const sgp4::ElementSet first = Set(2026, 150.0, 0.0366, 0.05, 18.3, 12.0, 300.0, 100.0, 0.0);
    sgp4::ElementSet moved = first;  // the same epoch, other elements (as a fit's next step)
    moved.MeanMotion = 0.0371;
    moved.Eccentricity = 0.061;
    moved.Inclination = 9.0;  // Lyddane's branch of the periodics
    moved.RightAscension = 359.0;
    sgp4::ElementSet otherEpoch = first;
    otherEpoch.EpochDay = 151.0;
    const sgp4::Sgp4Propagator maker(first);
    const std::vector<double> times = {0.0, -719.5, 720.0, 1440.0, 20000.0};
    for (const sgp4::ElementSet& set : {first, moved, otherEpoch}) {
        const sgp4::Sgp4Propagator propagator(set);
        for (const double t : times) {
            SCOPED_TRACE("day " + std::to_string(set.EpochDay) + ", t " + std::to_string(t));
            const sgp4::LunarSolarPhases phases = maker.PhasesAt(t);
            ASSERT_TRUE(phases.Valid);
            EXPECT_TRUE(SameBits(propagator.Propagate(t, phases), propagator.Propagate(t)));
            EXPECT_TRUE(SameBits(propagator.Propagate(t + 1.0, phases), propagator.Propagate(t + 1.0)));
        }
    }
    // A near-earth set has no periodics: no phases, and the plain state.
    const sgp4::Sgp4Propagator nearEarth(Set(2026, 100.25, 15.5, 0.0007, 51.64, 210.0, 80.0, 280.0, 3e-4));
    EXPECT_FALSE(nearEarth.PhasesAt(60.0).Valid);
    EXPECT_TRUE(SameBits(nearEarth.Propagate(60.0, maker.PhasesAt(60.0)), nearEarth.Propagate(60.0)));
}
