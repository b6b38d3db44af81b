// The comparison table: row layout, error signs, 31 rows in every month.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "monthly/DailyComparison.h"
#include "ephemeris/Ephemeris.h"
#include "kepler/Kepler.h"
#include "tests/LongDoubleExpect.h"
#include "monthly/MainFlow.h"
#include "monthly/MonthlyFit.h"
#include "io/TextSink.h"

namespace {

// Checks the daily comparison table from the inside out: the text of one row, the wrapped
// difference that feeds its error columns, then whole tables written to a string sink. The table
// tests fit a month's elements first and pass that same set on to the table writer, then compare
// chosen rows with rows rebuilt from a fresh evaluation of the Moon. Evaluations leave their
// results in the shared ephemeris tables, so these must be read before the next evaluation.
// StartModules runs ahead of the calculations in every test.
TEST(DailyComparisonRow, ColumnsAndSigns)
{
    monthly::StartModules();
    const struct {
        const char* name;
        int day;
        long double a, b, s;  // degrees
        // Widths are minimums, not limits: 12345678.0000 has 13 characters in a field of 10, so it
        // pushes the columns after it 3 places to the right instead of being cut.
        const char* expected;
    } cases[] = {
        // columns: 1-4 day, 5-15 blanks, 16-25, 26-33 blanks, 34-43, 44-51 blanks, 52-61
        {"first row", 1, 0.1234L, -2.5L, 2.51L,
         "   1" "           " "    0.1234" "        " "   -2.5000" "        " "    2.5100"},
        {"last row", 31, -3.0L, 0.00004L, 3.0L,
         "  31" "           " "   -3.0000" "        " "    0.0000" "        " "    3.0000"},
        {"a small negative error keeps its sign", 2, -0.00003L, -0.00003L, 0.00004L,
         "   2" "           " "   -0.0000" "        " "   -0.0000" "        " "    0.0000"},
        {"a wide number takes more room", 3, 12345678.0L, 1.0L, 1.0L,
         "   3" "           " "12345678.0000" "        " "    1.0000" "        " "    1.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are written in degrees to match the printed text, but DayRowText takes
        // radians, hence the conversion of all three values.
        const std::string row =
            monthly::DayRowText(c.day, astro::DegToRad(c.a), astro::DegToRad(c.b), astro::DegToRad(c.s));
        EXPECT_EQ(row, c.expected);
    }
    // 4 + 11 + 10 + 8 + 10 + 8 + 10 = 61 characters, the length of a row in which no number
    // outgrows its field.
    EXPECT_EQ(monthly::DayRowText(1, 0.0L, 0.0L, 0.0L).size(), 61u);
}

}  // namespace

namespace {

TEST(DailyComparisonErrors, DifferencesLieInMinusPiToPi)
{
    monthly::StartModules();
    const long double twoPi = astro::AstroConstants.TwoPi;
    const struct {
        const char* name;
        // In the first case x - y is 0.0007 - 2pi, and adding one turn gives the expected 0.0007.
        // The sign is that of x minus y, and a difference of exactly pi must not flip to -pi.
        long double x, y, expected;
    } cases[] = {
        {"across 0h: ephemeris just after, prediction just before", 0.0003L, twoPi - 0.0004L, 0.0007L},
        {"across 0h the other way", twoPi - 0.0004L, 0.0003L, -0.0007L},
        {"just below zero", 1.0L, 1.0001L, -0.0001L},
        {"exactly pi stays pi", astro::Pi, 0.0L, astro::Pi},
        {"zero", 2.0L, 2.0L, 0.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rounding of 2pi-sized sums only.
        EXPECT_LD_NEAR(monthly::SignedDifference(c.x, c.y), c.expected, 1e-17L);
    }
}

class DailyComparisonTable : public ::testing::Test {
protected:
    void SetUp() override { monthly::StartModules(); }

    // The fitted set goes back through the reference parameter, so that a test can rebuild rows
    // from the very elements the table used.
    static std::vector<std::string> Table(std::int16_t year, std::uint8_t month, kepler::KeplerElementSet& elements)
    {
        const astro::JulianDay JD1 = astro::DateToJulianDay(1, month, year);
        io::StringSink elementFile, comparisonFile;
        // The fit has to come first, because it fills the elements that the table is then computed
        // from. Its own text output is not looked at here.
        monthly::FitMonthlyElements(year, month, JD1, elementFile, elements);
        monthly::WriteDailyComparison(year, month, JD1, elements, comparisonFile);
        return SplitLines(comparisonFile.Text());
    }

    static std::vector<std::string> SplitLines(const std::string& text)
    {
        std::vector<std::string> lines;
        // A line counts only when closed by CR LF, and the step of 2 skips both characters. Empty
        // lines are kept as empty strings, while text after the last line end would be dropped.
        for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    // The row of the table for the instant t, computed afresh.
    static std::string RowAt(astro::JulianDay t, int dayNumber, std::int16_t year, std::uint8_t month,
                             const kepler::KeplerElementSet& elements)
    {
        kepler::OrbitState state{};
        // The orbit is set up for the first of the month, not for t. Only the prediction below
        // uses t, so a row that falls in the next month still rests on this month's orbit.
        kepler::SetUpOrbit(astro::CenturiesSince1900(astro::DateToJulianDay(1, month, year)), elements, state);
        monthly::EvaluateMoon(t);
        // Copied straight after EvaluateMoon, since the tables hold only the latest evaluation.
        const long double alpha = ephemeris::RightAscension[ephemeris::Moon];
        const long double delta = ephemeris::Declination[ephemeris::Moon];
        kepler::PredictedPosition p{};
        kepler::PredictPosition(astro::CenturiesSince1900(t), elements, state, p);
        // Ephemeris minus prediction: a positive error means that the ephemeris value is the
        // larger one.
        return monthly::DayRowText(dayNumber, monthly::SignedDifference(alpha, p.RightAscension),
                               monthly::SignedDifference(delta, p.Declination),
                               astro::AngularDistance(alpha, delta, p.RightAscension, p.Declination));
    }
};

TEST_F(DailyComparisonTable, FebruaryHas31RowsRunningIntoMarch)
{
    const struct {
        std::int16_t year;
        // February 1995 has 28 days, so row 29 is 1 March and row 31 is 3 March. The leap day of
        // 2024 moves row 31 back to 2 March.
        std::uint8_t marchDayOfRow31;
    } cases[] = {{1995, 3}, {2024, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        kepler::KeplerElementSet elements{};
        const std::vector<std::string> lines = Table(c.year, 2, elements);
        // Title, column heads, rule, 31 rows and two empty lines make 36. The check is an ASSERT
        // because the fixed indices below would run past the end of a shorter table.
        ASSERT_EQ(lines.size(), 36u);
        EXPECT_EQ(lines[0], "Errors February  " + std::to_string(c.year));
        EXPECT_EQ(lines[1], "Day               Error Rekta      Error Dekli       Total error (G.gggg) ");
        EXPECT_EQ(lines[1].size(), 74u);
        EXPECT_EQ(lines[2], std::string(78, '-'));
        for (int day = 1; day <= 31; ++day) {
            SCOPED_TRACE(day);
            // Three lines precede the rows, so day 1 is at index 3 and day 31 at index 33.
            const std::string& row = lines[2 + day];
            EXPECT_EQ(row.size(), 61u);
            EXPECT_EQ(row.substr(0, 4), (day < 10 ? "   " : "  ") + std::to_string(day));
            EXPECT_EQ(row.find('-', 51), std::string::npos);  // the total error is never negative
        }
        EXPECT_EQ(lines[34], "");
        EXPECT_EQ(lines[35], "");
        // Row 31 is the given day of March at 0h UT, with February's orbit.
        EXPECT_EQ(lines[33], RowAt(astro::DateToJulianDay(c.marchDayOfRow31, 3, c.year), 31, c.year, 2, elements));
        EXPECT_EQ(lines[3], RowAt(astro::DateToJulianDay(1, 2, c.year), 1, c.year, 2, elements));
    }
}

// The month's run evaluates each first of the month once: a shorter month's
// table hands the row that falls on the next first to that month. The
// handed-over place must be the evaluation itself, bit for bit, and a table
// without that day must leave the evaluation to the caller.
TEST_F(DailyComparisonTable, RowsHandTheNextFirstOverBitForBit)
{
    const struct {
        const char* name;
        std::int16_t year;
        std::uint8_t month;
        // True when the month has fewer than 31 days: April's row 31 is already 1 May, whereas
        // January's row 31 is still 31 January.
        bool nextFirstInTable;
    } cases[] = {
        {"February 1995 runs into March", 1995, 2, true},
        {"February 2024, a leap year", 2024, 2, true},
        {"April 2025 ends on 1 May", 2025, 4, true},
        {"January 2025 ends on 31 January", 2025, 1, false},
        {"November -6089", -6089, 11, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kepler::KeplerElementSet elements{};
        const monthly::MoonPlace atJD1 = monthly::MoonPlaceAt(astro::DateToJulianDay(1, c.month, c.year));
        io::StringSink elementFile, comparisonFile, reference;
        monthly::FitMonthlyElements(c.year, c.month, atJD1, elementFile, elements);
        monthly::DailyPlaces rows{};
        monthly::WriteDailyComparison(c.year, c.month, atJD1, elements, comparisonFile, rows);
        // The same table as with the first evaluated inside.
        monthly::WriteDailyComparison(c.year, c.month, atJD1.Instant, elements, reference);
        EXPECT_EQ(comparisonFile.Text(), reference.Text());
        // Rows count from 0, so rows[0] is the first of the month itself and rows[30] lies 30 days
        // later.
        for (int d = 0; d < monthly::DailyRowCount; ++d) EXPECT_EQ(rows[d].Instant, atJD1.Instant + d) << "row " << d;

        // Adding 1 to the month suffices because no case is a December, which would need a change
        // of year.
        const astro::JulianDay nextFirst = astro::DateToJulianDay(1, c.month + 1, c.year);
        bool inTable = false;
        for (const monthly::MoonPlace& row : rows) inTable = inTable || row.Instant == nextFirst;
        EXPECT_EQ(inTable, c.nextFirstInTable);
        const monthly::MoonPlace handedOver = monthly::PlaceFromRowsOrEvaluate(nextFirst, rows);
        // The tables are moved to an instant three days earlier, so the evaluation that follows
        // cannot agree merely through values left over from the same instant.
        ephemeris::ComputeAllBodies(astro::CenturiesSince1900(nextFirst - 3.0L), true);  // another instant's tables
        const monthly::MoonPlace evaluated = monthly::MoonPlaceAt(nextFirst);
        EXPECT_EQ(handedOver.Instant, nextFirst);
        EXPECT_EQ(handedOver.MeanAnomaly, evaluated.MeanAnomaly);
        EXPECT_EQ(handedOver.Distance, evaluated.Distance);
        EXPECT_EQ(handedOver.RightAscension, evaluated.RightAscension);
        EXPECT_EQ(handedOver.Declination, evaluated.Declination);
    }
}

}  // namespace
