// The epoch of the monthly elements against an independent Moon (ERFA's
// eraMoon98 on the mean equator of date), and the node search's way out of
// the cycles that the fixed-slope iteration falls into near the standstills.

#include <gtest/gtest.h>

#include <erfa.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "ephemeris/Ephemeris.h"
#include "kepler/Kepler.h"
#include "tests/LongDoubleExpect.h"
#include "monthly/MainFlow.h"
#include "monthly/MonthlyFit.h"
#include "monthly/NodeEpoch.h"
#include "io/TextSink.h"

namespace {

using astro::AstroConstants;

constexpr long double Minute = 1.0L / 1440.0L;  // day

// ERFA's Moon, right ascension and declination on the mean equator and
// equinox of date (GCRS rotated by the bias-precession matrix). The JD is
// taken as TT: the difference to UT (about a minute) is covered by the tolerance.
void ErfaMoon(double jd, double& ra, double& dec)
{
    double pv[2][3], rbp[3][3], p[3];
    eraMoon98(jd, 0.0, pv);
    eraPmat06(jd, 0.0, rbp);
    eraRxp(rbp, pv[0], p);
    eraC2s(p, &ra, &dec);
    ra = eraAnp(ra);
}

double ErfaDeclination(double jd)
{
    double ra, dec;
    ErfaMoon(jd, ra, dec);
    return dec;
}

// ERFA's northward equator crossing nearest to jd (within a day): hourly
// scan for a sign change from negative to non-negative, then bisection.
double ErfaNorthwardCrossingNear(double jd)
{
    double best = 0.0;
    bool found = false;
    for (double a = jd - 1.0; a < jd + 1.0; a += 1.0 / 24.0) {
        double lo = a, hi = a + 1.0 / 24.0;
        if (!(ErfaDeclination(lo) < 0.0 && ErfaDeclination(hi) >= 0.0)) continue;
        while (hi - lo > 1e-9) {
            const double mid = (lo + hi) / 2.0;
            (ErfaDeclination(mid) < 0.0 ? lo : hi) = mid;
        }
        if (!found || std::fabs(lo - jd) < std::fabs(best - jd)) best = lo;
        found = true;
    }
    EXPECT_TRUE(found) << "no northward crossing within a day of " << jd;
    return best;
}

// The node iteration exactly as the classic method writes it, without any
// way out (a cap only keeps a faulty test from hanging).
astro::JulianDay PlainNodeIteration(astro::JulianDay t0)
{
    astro::JulianDay t = t0;
    monthly::EvaluateMoon(t);
    long double delta = ephemeris::Declination[ephemeris::Moon];
    if (delta < 0.0L) t = t - monthly::SearchPeriod / 2.0L;
    for (long round = 0; std::fabs(delta) > monthly::NodeTolerance; ++round) {
        if (round > 1000000) {
            ADD_FAILURE() << "plain iteration does not end";
            break;
        }
        monthly::EvaluateMoon(t);
        delta = ephemeris::Declination[ephemeris::Moon];
        t = t - delta * monthly::SearchPeriod / 1.6L;
    }
    return t;
}

class NodeEpoch : public ::testing::Test {
protected:
    void SetUp() override { monthly::StartModules(); }

    static kepler::KeplerElementSet Fit(std::int16_t year, std::uint8_t month, std::string& text)
    {
        kepler::KeplerElementSet elements{};
        io::StringSink sink;
        monthly::FitMonthlyElements(year, month, astro::DateToJulianDay(1, month, year), sink, elements);
        text = sink.Text();
        return elements;
    }
};

TEST_F(NodeEpoch, EpochAndNodeAgreeWithErfaFor1995And2025)
{
    for (const std::int16_t year : {1995, 2025}) {
        for (std::uint8_t month = 1; month <= 12; ++month) {
            SCOPED_TRACE(::testing::Message() << "month " << int(month) << " of " << year);
            std::string text;
            const kepler::KeplerElementSet elements = Fit(year, month, text);
            const astro::JulianDay tE = astro::DateToJulianDay(0, 1, elements.EpochYear) + elements.EpochDay;
            const astro::JulianDay JD1 = astro::DateToJulianDay(1, month, year);
            EXPECT_LT(tE, JD1 + 1.0L);  // normally before the first, at most a fraction of a day after
            EXPECT_GT(tE, JD1 - 28.0L);

            const double crossing = ErfaNorthwardCrossingNear(static_cast<double>(tE));
            // Two minutes: UT taken as TT (about 1 min) and the theories'
            // difference (some arcseconds, at up to 0.25 deg/h of declination).
            EXPECT_LD_NEAR(tE, static_cast<long double>(crossing), 2.0L * Minute);
            double ra, dec;
            ErfaMoon(crossing, ra, dec);
            long double dRa = astro::NormalizeAngle(elements.Raan - ra);
            if (dRa > astro::Pi) dRa = dRa - AstroConstants.TwoPi;
            // The node lies on the equator, so its right ascension hardly
            // depends on the time offset: 0.01 deg.
            EXPECT_LD_NEAR(dRa, 0.0L, astro::DegToRad(0.01L));
        }
    }
}

TEST_F(NodeEpoch, January1995StartsOn10December1994)
{
    std::string text;
    const kepler::KeplerElementSet elements = Fit(1995, 1, text);
    EXPECT_EQ(text.rfind("Epoche of the elements(dd.mm.yyyy): 10.12.1994 at 2h2 UT. Day of the year: 344\r\n", 0),
              0u)
        << text;
    EXPECT_EQ(elements.EpochYear, 1994);
    // ERFA: 02:02:09 (TT).
    const long double tE = astro::DateToJulianDay(0, 1, 1994) + elements.EpochDay;
    EXPECT_LD_NEAR(tE, astro::DateToJulianDay(10, 12, 1994) + (2.0L + 2.15L / 60.0L) / 24.0L, 2.0L * Minute);
}

TEST_F(NodeEpoch, March2024EndsAtTheCrossingOf12February)
{
    const monthly::NodeSearchResult result = monthly::SearchNodeEpoch(astro::DateToJulianDay(1, 3, 2024));
    EXPECT_TRUE(result.FallbackUsed);
    EXPECT_LE(result.Rounds, monthly::NodeRoundLimit);
    // 12 February 2024 near 18h05 UT.
    EXPECT_LD_NEAR(result.Epoch, astro::DateToJulianDay(12, 2, 2024) + (18.0L + 5.0L / 60.0L) / 24.0L, 2.0L * Minute);
    EXPECT_LD_NEAR(result.Epoch, static_cast<long double>(ErfaNorthwardCrossingNear(result.Epoch)), 2.0L * Minute);
    // Same stop test as the iteration: the declination there is within the
    // tolerance's reach (2 arcseconds, and the last step adds at most 0.1 of it).
    monthly::EvaluateMoon(result.Epoch);
    EXPECT_LD_NEAR(ephemeris::Declination[ephemeris::Moon], 0.0L, 2.0L * monthly::NodeTolerance);
}

TEST_F(NodeEpoch, August2024ConvergesSlowlyAndKeepsTheClassicResult)
{
    const astro::JulianDay JD1 = astro::DateToJulianDay(1, 8, 2024);
    const monthly::NodeSearchResult result = monthly::SearchNodeEpoch(JD1);
    EXPECT_FALSE(result.FallbackUsed);
    EXPECT_GT(result.Rounds, 1000);  // about 1,900 rounds
    EXPECT_LT(result.Rounds, 3000);
    EXPECT_EQ(result.Epoch, PlainNodeIteration(JD1));  // bit for bit
}

// Months that cannot converge by the fixed-slope iteration, as measured
// independently; every other month keeps the classic result bit for bit.
TEST_F(NodeEpoch, OnlyTheCyclingMonthsOf2024And2025UseTheFallback)
{
    const std::set<std::pair<int, int>> cycling = {
        {2024, 3}, {2024, 4}, {2024, 5}, {2024, 9}, {2024, 10}, {2024, 11}, {2024, 12},
        {2025, 3}, {2025, 4}, {2025, 5}, {2025, 10}, {2025, 11},
    };
    for (const std::int16_t year : {2024, 2025}) {
        for (std::uint8_t month = 1; month <= 12; ++month) {
            SCOPED_TRACE(::testing::Message() << "month " << int(month) << " of " << year);
            const astro::JulianDay JD1 = astro::DateToJulianDay(1, month, year);
            const monthly::NodeSearchResult result = monthly::SearchNodeEpoch(JD1);
            EXPECT_EQ(result.FallbackUsed, cycling.count({year, int(month)}) == 1);
            if (!result.FallbackUsed) {
                EXPECT_EQ(result.Epoch, PlainNodeIteration(JD1));
            }
            EXPECT_LD_NEAR(result.Epoch, static_cast<long double>(ErfaNorthwardCrossingNear(result.Epoch)),
                           2.0L * Minute);
        }
    }
}

TEST_F(NodeEpoch, March1874EndsByTheRoundLimit)
{
    // The iteration wanders for about 33,000 rounds before it settles into a
    // cycle of two instants, so the round limit ends it first.
    const astro::JulianDay JD1 = astro::DateToJulianDay(1, 3, 1874);
    const monthly::NodeSearchResult result = monthly::SearchNodeEpoch(JD1);
    EXPECT_TRUE(result.FallbackUsed);
    EXPECT_EQ(result.Rounds, monthly::NodeRoundLimit);
    EXPECT_GT(result.Epoch, JD1 - 28.0L);
    EXPECT_LT(result.Epoch, JD1);
    monthly::EvaluateMoon(result.Epoch);
    EXPECT_LD_NEAR(ephemeris::Declination[ephemeris::Moon], 0.0L, 2.0L * monthly::NodeTolerance);
    monthly::EvaluateMoon(result.Epoch - 0.01L);
    EXPECT_LT(ephemeris::Declination[ephemeris::Moon], 0.0L);  // northward
}

TEST_F(NodeEpoch, AStartJustSouthOfTheEquatorStillFindsACrossing)
{
    // On 1 March 2082 at 0h UT the declination is negative but already within
    // the tolerance: the classic search would jump 13.25 days back and stop
    // there without a round, at no crossing. The search takes its rounds
    // from there and ends on a northward crossing.
    const astro::JulianDay JD1 = astro::DateToJulianDay(1, 3, 2082);
    monthly::EvaluateMoon(JD1);
    ASSERT_LT(ephemeris::Declination[ephemeris::Moon], 0.0L);
    ASSERT_LE(std::fabs(ephemeris::Declination[ephemeris::Moon]), monthly::NodeTolerance);
    const monthly::NodeSearchResult result = monthly::SearchNodeEpoch(JD1);
    EXPECT_GT(result.Rounds, 0);
    EXPECT_NE(result.Epoch, JD1 - 13.25L);
    EXPECT_GT(result.Epoch, JD1 - 28.0L);
    EXPECT_LT(result.Epoch, JD1 + 1.5L);
    monthly::EvaluateMoon(result.Epoch);
    EXPECT_LD_NEAR(ephemeris::Declination[ephemeris::Moon], 0.0L, 2.0L * monthly::NodeTolerance);
    EXPECT_LD_NEAR(result.Epoch, static_cast<long double>(ErfaNorthwardCrossingNear(result.Epoch)), 2.0L * Minute);
}

TEST_F(NodeEpoch, LongCyclesEndWithoutTheRoundLimit)
{
    // Around the year -6200 the obliquity is larger and the iteration falls
    // into exact cycles of up to 16 instants; each is met again within a few
    // hundred rounds (about 4,100 in January), long before the round limit.
    for (std::uint8_t month = 1; month <= 12; ++month) {
        SCOPED_TRACE(::testing::Message() << "month " << int(month) << " of -6220");
        const monthly::NodeSearchResult result = monthly::SearchNodeEpoch(astro::DateToJulianDay(1, month, -6220));
        EXPECT_LT(result.Rounds, 5000);
        monthly::EvaluateMoon(result.Epoch);
        EXPECT_LD_NEAR(ephemeris::Declination[ephemeris::Moon], 0.0L, 2.0L * monthly::NodeTolerance);
        monthly::EvaluateMoon(result.Epoch - 0.01L);
        EXPECT_LT(ephemeris::Declination[ephemeris::Moon], 0.0L);  // northward
    }
}

// The survey behind the counts quoted for the node search: every month of
// 1800 to 2200. Slow (about half a minute), so run on request:
//   test_monthly --gtest_also_run_disabled_tests --gtest_filter='*NodeSearchSurvey*'
TEST_F(NodeEpoch, DISABLED_NodeSearchSurvey1800To2200)
{
    int months = 0, wayOut = 0, byRoundLimit = 0;
    long slowestRounds = 0;
    std::string slowestMonth;
    long double latestAfterJD1 = -100.0L;
    for (int year = 1800; year <= 2200; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const std::string name = std::to_string(month) + "/" + std::to_string(year);
            const astro::JulianDay JD1 =
                astro::DateToJulianDay(1, static_cast<std::uint8_t>(month), static_cast<std::int16_t>(year));
            const monthly::NodeSearchResult result = monthly::SearchNodeEpoch(JD1);
            ++months;
            if (result.FallbackUsed) {
                ++wayOut;
                if (result.Rounds == monthly::NodeRoundLimit) ++byRoundLimit;
            } else if (result.Rounds > slowestRounds) {
                slowestRounds = result.Rounds;
                slowestMonth = name;
            }
            if (result.Epoch - JD1 > latestAfterJD1) latestAfterJD1 = result.Epoch - JD1;
            EXPECT_GT(result.Epoch, JD1 - 28.0L) << name;
            monthly::EvaluateMoon(result.Epoch);
            EXPECT_LT(std::fabs(ephemeris::Declination[ephemeris::Moon]), 2.0L * monthly::NodeTolerance) << name;
        }
    }
    std::printf("%d months, %d need the way out (%d by the round limit); slowest converging month: %ld rounds (%s); "
                "latest epoch %.3Lf days after the first\n",
                months, wayOut, byRoundLimit, slowestRounds, slowestMonth.c_str(), latestAfterJD1);
    EXPECT_EQ(months, 4812);
    EXPECT_EQ(wayOut, 175);      // as measured independently
    EXPECT_EQ(byRoundLimit, 1);  // March 1874; all others are exact cycles
    EXPECT_LT(slowestRounds, monthly::NodeRoundLimit);  // the limit cuts off no converging month
    // The classic iteration may settle on the crossing after the first:
    // measured up to about 1.4 days later.
    EXPECT_LT(latestAfterJD1, 1.5L);
}

}  // namespace
