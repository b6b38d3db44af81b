// The element block's text rules and the small numeric pieces of the fit.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "tests/LongDoubleExpect.h"
#include "monthly/MainFlow.h"
#include "ephemeris/Ephemeris.h"
#include "monthly/MonthlyFit.h"
#include "monthly/NodeEpoch.h"
#include "io/TextSink.h"

namespace {

using astro::AstroConstants;

class MonthlyFitPieces : public ::testing::Test {
protected:
    void SetUp() override { monthly::StartModules(); }
};

TEST_F(MonthlyFitPieces, EpochLineWritesDateAndTimeWithoutLeadingZeros)
{
    // 5 January 1995, 3 h 7 min 30 s.
    const astro::JulianDay tE = astro::DateToJulianDay(5, 1, 1995) + (3.0L + 7.5L / 60.0L) / 24.0L;
    io::StringSink sink;
    monthly::WriteEpochLines(monthly::DescribeEpoch(tE), sink);
    EXPECT_EQ(sink.Text(),
              "Epoche of the elements(dd.mm.yyyy): 5.1.1995 at 3h7 UT. Day of the year: 5\r\n"
              "Epoch-Year         :       1995\r\n"
              "Epoch-Day          :        5.13020833333\r\n"
              "Rev. Nr.           :       n/a\r\n"
              "Drag               :       0\r\n"
              "NDTO2              :       0\r\n");
}

TEST_F(MonthlyFitPieces, EpochFieldsCutMinutesAndCountTheDayOfTheYear)
{
    const struct {
        const char* name;
        std::uint8_t day, month;
        std::int16_t year;
        long double hours;
        long hour, minute;
        unsigned dayOfYear;
        const char* epochDayText;
    } cases[] = {
        {"59.99 minutes are cut to 59", 5, 1, 1995, 3.0L + 59.99L / 60.0L, 3, 59, 5, " 5.16665972222"},
        {"first minute of the year", 1, 1, 2000, 0.5L / 60.0L, 0, 0, 1, " 1.00034722222"},
        {"leap day", 29, 2, 2024, 18.0L + 5.5L / 60.0L, 18, 5, 60, "60.75381944444"},
        {"day 100 needs 15 characters", 9, 4, 2025, 12.0L, 12, 0, 99, "99.50000000000"},
        {"day 100 and more", 10, 4, 2025, 12.0L, 12, 0, 100, "100.50000000000"},
        {"last day of a leap year", 31, 12, 2024, 23.5L, 23, 30, 366, "366.97916666667"},
        {"last day of a common year", 31, 12, 1994, 2.0L + 2.2L / 60.0L, 2, 2, 365, "365.08486111111"},
        // Before the calendar reform the date is the Gregorian one, from which
        // DateToJulianDay counts the hour and the day of the year; the
        // Julian-calendar date lies days away (29.12.1299, 4.10.1582, 9.1.200).
        {"5 January 1300, Julian 29 December 1299", 5, 1, 1300, 23.0L + 40.2L / 60.0L, 23, 40, 5, " 5.98625000000"},
        {"14 October 1582, Julian 4 October", 14, 10, 1582, 6.0L, 6, 0, 287, "287.25000000000"},
        {"8 January 200, Julian 9 January", 8, 1, 200, 16.0L + 49.5L / 60.0L, 16, 49, 8, " 8.70104166667"},
        {"last day of the year -1", 31, 12, -1, 19.5L, 19, 30, 365, "365.81250000000"},
        {"9 January -5000", 9, 1, -5000, 17.0L + 48.5L / 60.0L, 17, 48, 9, " 9.74201388889"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const monthly::EpochOfElements epoch =
            monthly::DescribeEpoch(astro::DateToJulianDay(c.day, c.month, c.year) + c.hours / 24.0L);
        EXPECT_EQ(epoch.Day, c.day);
        EXPECT_EQ(epoch.Month, c.month);
        EXPECT_EQ(epoch.Year, c.year);
        EXPECT_EQ(epoch.Hour, c.hour);
        EXPECT_EQ(epoch.Minute, c.minute);
        EXPECT_EQ(epoch.DayOfYear, c.dayOfYear);
        io::StringSink sink;
        monthly::WriteEpochLines(epoch, sink);
        EXPECT_NE(sink.Text().find("Epoch-Day          :       " + std::string(c.epochDayText) + "\r\n"),
                  std::string::npos)
            << sink.Text();
    }
}

// Epochs before the calendar reform, as the reports of those years give them:
// the hour, minute and day of the year count from the Gregorian date, and the
// day of the year lies within the Epoch-Year. (The Julian-calendar dates
// 29.12.1299 and 9.1.200 once gave 191h40 and -7h-10, Epoch-Days 370.98676776614
// and 8.70135493180 with -5000's January at day 65117.)
TEST_F(MonthlyFitPieces, EpochsBeforeTheCalendarReformAreGregorianDates)
{
    const struct {
        std::int16_t year;
        std::uint8_t month;
        const char* lines;  // the first three lines of the month's block
    } cases[] = {
        {1300, 2,
         "Epoche of the elements(dd.mm.yyyy): 5.1.1300 at 23h40 UT. Day of the year: 5\r\n"
         "Epoch-Year         :       1300\r\n"
         "Epoch-Day          :        5.98676776614\r\n"},
        {200, 2,
         "Epoche of the elements(dd.mm.yyyy): 8.1.200 at 16h49 UT. Day of the year: 8\r\n"
         "Epoch-Year         :       200\r\n"
         "Epoch-Day          :        8.70135493180\r\n"},
        {-5000, 1,
         "Epoche of the elements(dd.mm.yyyy): 13.12.-5001 at 10h53 UT. Day of the year: 347\r\n"
         "Epoch-Year         :       -5001\r\n"
         "Epoch-Day          :       347.45401910682\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "month " << int(c.month) << " of " << c.year);
        kepler::KeplerElementSet elements{};
        io::StringSink sink;
        const astro::JulianDay JD1 = astro::DateToJulianDay(1, c.month, c.year);
        monthly::FitMonthlyElements(c.year, c.month, JD1, sink, elements);
        EXPECT_EQ(sink.Text().substr(0, std::string(c.lines).size()), c.lines);
        // The set still holds the instant of the node.
        EXPECT_LD_NEAR(astro::DateToJulianDay(0, 1, elements.EpochYear) + elements.EpochDay, monthly::FindNodeEpoch(JD1),
                       1e-9L);
    }
}

TEST_F(MonthlyFitPieces, SolveKeplerEquation)
{
    EXPECT_EQ(monthly::SolveKeplerEquation(0.0L, 0.055L, monthly::KeplerTolerance), 0.0L);
    EXPECT_EQ(monthly::SolveKeplerEquation(0.0001L, 0.055L, monthly::KeplerTolerance), 0.0001L);    // |M| <= tol: no round
    EXPECT_EQ(monthly::SolveKeplerEquation(-0.00005L, 0.055L, monthly::KeplerTolerance), -0.00005L);
    for (const long double M : {0.5L, 2.0L, astro::Pi, 5.5L}) {
        SCOPED_TRACE(static_cast<double>(M));
        const long double E = monthly::SolveKeplerEquation(M, 0.055L, monthly::KeplerTolerance);
        // Contraction by e: the residual is at most e times the last change (0.055 * 1e-4).
        EXPECT_LD_NEAR(E - 0.055L * std::sin(E), M, 0.055L * monthly::KeplerTolerance);
    }
}

TEST_F(MonthlyFitPieces, TrueAnomalyFromEccentric)
{
    EXPECT_EQ(monthly::TrueAnomalyFromEccentric(0.0L, 0.055L), 0.0L);
    // Past apocentre the arc tangent is negative and is brought into [0, 2pi).
    const long double v = monthly::TrueAnomalyFromEccentric(4.0L, 0.055L);
    EXPECT_GT(v, astro::Pi);
    EXPECT_LT(v, 4.0L);  // the true anomaly runs behind E in the second half
    // At E = pi the guard of Tan gives exactly the arc tangent of its stand-in.
    EXPECT_EQ(monthly::TrueAnomalyFromEccentric(astro::Pi, 0.055L), 2.0L * std::atan(9.999999999e999L));
}

TEST_F(MonthlyFitPieces, LunarInclinationSwingsAroundTheObliquity)
{
    const long double epsilon = 0.409092804L;
    const astro::JulianDay reference = 2447129.5L;  // 30 November 1987
    const long double amplitude = 0.0898844564777L;  // 5.15 deg, given to 13 decimals
    EXPECT_LD_NEAR(monthly::LunarInclination(reference, epsilon), epsilon + amplitude, 1e-13L);
    // Half a nodal period later the smallest value.
    EXPECT_LD_NEAR(monthly::LunarInclination(reference + monthly::NodalPeriod / 2.0L, epsilon), epsilon - amplitude, 1e-13L);
    EXPECT_LD_NEAR(monthly::LunarInclination(reference + monthly::NodalPeriod, epsilon), epsilon + amplitude, 1e-13L);
}

TEST_F(MonthlyFitPieces, ElementBlockHasTwelveLabelledLines)
{
    const struct {
        std::int16_t year;
        std::uint8_t month;
    } cases[] = {{1995, 1}, {1995, 6}, {2024, 3}, {2024, 12}};
    const char* labels[] = {
        "Epoche of the elements(dd.mm.yyyy): ",
        "Epoch-Year         :       ",
        "Epoch-Day          :       ",
        "Rev. Nr.           :       n/a",
        "Drag               :       0",
        "NDTO2              :       0",
        "Mean anmaly        :     ",
        "Arg. of perigee    :     ",
        "RAAN               :     ",
        "Inclination        :       ",
        "Excentricity       :       ",
        "Mean motion        :       0.036600996000",
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "month " << int(c.month) << " of " << c.year);
        kepler::KeplerElementSet elements{};
        io::StringSink sink;
        monthly::FitMonthlyElements(c.year, c.month, astro::DateToJulianDay(1, c.month, c.year), sink, elements);
        std::vector<std::string> lines;
        const std::string& text = sink.Text();
        for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        ASSERT_EQ(lines.size(), 12u);
        ASSERT_EQ(text.size(), text.rfind("\r\n") + 2);  // nothing after the last line end
        for (std::size_t i = 0; i < 12; ++i) {
            SCOPED_TRACE(labels[i]);
            EXPECT_EQ(lines[i].rfind(labels[i], 0), 0u) << lines[i];
            if (i > 0) {
                EXPECT_EQ(lines[i].find(':'), 19u);
            }
        }
        for (const std::size_t i : {6u, 7u, 8u}) EXPECT_GE(lines[i].size(), 25u + 10u);  // width 10
        EXPECT_EQ(lines[9].size(), 27u + 7u);                                            // 18.xxxx to 29.xxxx: 7 > 6
        EXPECT_EQ(lines[10].size(), 27u + 6u);                                           // 0.0xxx
        EXPECT_EQ(lines[2].size(), 27u + (elements.EpochDay < 100.0L ? 14u : 15u));  // width 14, never cut

        // The set behind the text: Moon-like and consistent with what is written.
        EXPECT_EQ(elements.DecayRate, 0.0L);
        EXPECT_EQ(elements.MeanMotion, monthly::LunarMeanMotion);
        EXPECT_GT(elements.PerigeeArgument, 0.0L);
        EXPECT_LE(elements.PerigeeArgument, AstroConstants.TwoPi);
        EXPECT_GT(elements.Eccentricity, 0.03L);
        EXPECT_LT(elements.Eccentricity, 0.08L);
        EXPECT_GT(astro::RadToDeg(elements.Inclination), 18.0L);
        EXPECT_LT(astro::RadToDeg(elements.Inclination), 29.0L);
        EXPECT_EQ(lines[1], "Epoch-Year         :       " + std::to_string(elements.EpochYear));
        // The inclination takes the obliquity of date at the epoch, bit for
        // bit: not that of a later apsis search (a month's drift, 4e-8 rad,
        // would not show in the text).
        const astro::JulianDay tE = astro::DateToJulianDay(0, 1, elements.EpochYear) + elements.EpochDay;
        monthly::EvaluateMoon(monthly::FindNodeEpoch(astro::DateToJulianDay(1, c.month, c.year)));
        const long double epsilonAtEpoch = AstroConstants.Obliquity;
        EXPECT_EQ(elements.Inclination,
                  monthly::LunarInclination(astro::DateToJulianDay(15, c.month, c.year), epsilonAtEpoch));
        EXPECT_LD_NEAR(tE, monthly::FindNodeEpoch(astro::DateToJulianDay(1, c.month, c.year)), 1e-9L);  // EpochDay's rounding
        // At the node the argument of latitude is zero: perigee and true
        // anomaly add up to a full turn, and the true anomaly is near M.
        const long double v = AstroConstants.TwoPi - elements.PerigeeArgument;
        long double dM = astro::NormalizeAngle(v - elements.MeanAnomaly);
        if (dM > astro::Pi) dM = dM - AstroConstants.TwoPi;
        EXPECT_LT(std::fabs(dM), 2.2L * elements.Eccentricity);  // equation of centre, at most about 2e
    }
}

// The searches and the daily table read the Moon's right ascension,
// declination, mean anomaly and distance and the obliquity of date. The Moon
// alone, without the planets, must give each of them bit for bit as the
// evaluation of all bodies does, also where the tables still hold another
// instant's planets and conversions.
TEST_F(MonthlyFitPieces, MoonAloneGivesEveryEntryTheFitReadsBitForBit)
{
    using namespace ephemeris;
    const struct {
        const char* name;
        astro::JulianDay t;
    } cases[] = {
        {"1 January -32768", astro::DateToJulianDay(1, 1, -32768)},
        {"a fallback month around -6089", astro::DateToJulianDay(14, 7, -6089) + 0.3L},
        {"5 March 1995, 17h", 2449782.5L + 17.0L / 24.0L},
        {"a crossing in 2025", 2460740.123456789L},
        {"31 December 32767", astro::DateToJulianDay(31, 12, 32767)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long double T = astro::CenturiesSince1900(c.t);
        ComputeAllBodies(T, true);
        ConvertAllToEquatorial();
        const long double full[] = {RightAscension[Moon], Declination[Moon], MeanAnomaly[Moon],
                                    GeoDistance[Moon],    GeoLongitude[Moon], GeoLatitude[Moon],
                                    AstroConstants.Obliquity};
        // Another instant's planets and conversions stay in the tables.
        ComputeAllBodies(astro::CenturiesSince1900(c.t + 1234.5L), true);
        ConvertAllToEquatorial();
        monthly::EvaluateMoon(c.t);
        const long double alone[] = {RightAscension[Moon], Declination[Moon], MeanAnomaly[Moon],
                                     GeoDistance[Moon],    GeoLongitude[Moon], GeoLatitude[Moon],
                                     AstroConstants.Obliquity};
        for (std::size_t i = 0; i < std::size(full); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(alone[i], full[i]) << LongDoubleText(alone[i]) << " vs " << LongDoubleText(full[i]);
        }
    }
}

}  // namespace
