// Two- and three-line element sets: the columns, the implied-decimal and
// exponent fields, the checksum, the two-digit year, the verification file's
// window, and the writer's exact layout.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "elements/ElementSetText.h"
#include "tests/ElementSetSamples.h"
#include "tests/VerificationSets.h"

namespace {

using sgp4::ElementSet;
using elements::ReadElementSets;
using elements::ReadOptions;

// A published ISS set with correct checksums.
const std::string IssName = "ISS (ZARYA)";

// The default options used here keep checksum checking on, so this also shows that both sample
// lines tally. The doubles are compared with EXPECT_EQ on purpose: the reader has to give the very
// double the compiler gives for the same decimal digits, not merely a close one.
TEST(TwoLine, ReadsEveryFieldOfAThreeLineSet)
{
    const auto result = ReadElementSets(IssName + "\n" + IssLine1 + "\n" + IssLine2 + "\n", "iss.tle", {});
    ASSERT_EQ(result.Format, elements::TextFormat::TwoLine);
    // ASSERT rather than EXPECT, because indexing Sets[0] of an empty result would be undefined.
    ASSERT_EQ(result.Sets.size(), 1u);
    const elements::SetRecord& set = result.Sets[0];
    EXPECT_EQ(set.Name, "ISS (ZARYA)");
    EXPECT_EQ(set.CatalogNumber, 25544);
    EXPECT_EQ(set.Classification, 'U');
    EXPECT_EQ(set.InternationalDesignator, "98067A");
    EXPECT_EQ(set.EpochYear, 2008);
    EXPECT_EQ(set.EpochDay, 264.51782528);
    // The value is kept as printed in the column, which is half the first derivative; the reader
    // doesn't double it. The writer prints it back unscaled.
    EXPECT_EQ(set.MeanMotionDot, -0.00002182);
    EXPECT_EQ(set.MeanMotionDdot, 0.0);
    // The column reads -11606-4: the decimal point is implied before the first digit and the last
    // two characters are the power of ten, giving -0.11606e-4.
    EXPECT_EQ(set.BStar, -0.11606e-4);
    EXPECT_EQ(set.EphemerisType, 0);
    EXPECT_EQ(set.ElementSetNumber, 292);
    EXPECT_EQ(set.Inclination, 51.6416);
    EXPECT_EQ(set.RightAscension, 247.4627);
    EXPECT_EQ(set.Eccentricity, 0.0006703);
    EXPECT_EQ(set.ArgumentOfPerigee, 130.5360);
    EXPECT_EQ(set.MeanAnomaly, 325.0288);
    EXPECT_EQ(set.MeanMotion, 15.72125391);
    EXPECT_EQ(set.RevolutionNumber, 56353);
    EXPECT_FALSE(set.Window.has_value());
    EXPECT_FALSE(set.Span.has_value());
    EXPECT_EQ(set.SourceFile, "iss.tle");
    EXPECT_EQ(set.SourceLine, 1);
}

TEST(TwoLine, WritesTheSameColumnsAndChecksums)
{
    // The input ends its lines in CR LF, yet the expected output has LF alone, so the carriage
    // return must not leak into the name or the last column. Sets[0] is taken by value because the
    // result is a temporary; a reference into it would dangle.
    ElementSet set = ReadElementSets(IssName + "\r\n" + IssLine1 + "\r\n" + IssLine2 + "\r\n", "iss.tle", {}).Sets[0];
    EXPECT_EQ(elements::WriteTwoLine(set), IssName + "\n" + IssLine1 + "\n" + IssLine2 + "\n");
    // An empty name gives two lines, with no blank line in place of the name.
    set.Name.clear();
    EXPECT_EQ(elements::WriteTwoLine(set), IssLine1 + "\n" + IssLine2 + "\n");
}

TEST(TwoLine, TwoDigitYears)
{
    struct Case {
        const char* YY;
        int Year;
    };
    // 57 to 99 belong to the 1900s and 00 to 56 to the 2000s; the cases sit on both sides of that
    // switch and of the century.
    const Case cases[] = {{"57", 1957}, {"99", 1999}, {"00", 2000}, {"56", 2056}, {"08", 2008}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.YY);
        std::string line1 = IssLine1;
        // Offset 18 is column 19, where the two year digits begin. Replacing exactly two
        // characters keeps the later columns in place.
        line1.replace(18, 2, c.YY);
        // Fix the checksum for the changed digits.
        int sum = 0;
        // Over columns 1 to 68 a digit counts its value, a minus sign 1 and anything else 0;
        // column 69 holds the sum modulo 10. Going from 08 to 57 raises the digit sum from 8 to
        // 12, so the check digit moves on by 4. Without this step the strict reader would throw.
        for (int i = 0; i < 68; ++i) sum += line1[i] >= '0' && line1[i] <= '9' ? line1[i] - '0' : line1[i] == '-';
        line1[68] = static_cast<char>('0' + sum % 10);
        const ElementSet set = ReadElementSets(line1 + "\n" + IssLine2 + "\n", "y.tle", {}).Sets[0];
        EXPECT_EQ(set.EpochYear, c.Year);
        EXPECT_EQ(elements::WriteTwoLine(set), line1 + "\n" + IssLine2 + "\n");
    }
}

TEST(TwoLine, WriterRefusesYearsWithoutTwoDigitForm)
{
    ElementSet set = ReadElementSets(IssLine1 + "\n" + IssLine2 + "\n", "iss.tle", {}).Sets[0];
    // 1956 and 2057 lie just outside the range 1957 to 2056. 1000 and 2100 would both print as 00
    // and read back as 2000, so taking the year modulo 100 without a range check would corrupt
    // them silently.
    for (const int year : {1956, 2057, 1000, 2100}) {
        SCOPED_TRACE(year);
        set.EpochYear = year;
        EXPECT_THROW(elements::WriteTwoLine(set), std::invalid_argument);
        EXPECT_THROW(elements::WriteAmsat(set), std::invalid_argument);
    }
    // 31 December 2056 23:59:59.9999999 rounds to 1 January 2057.
    set.EpochYear = 2056;
    // 2056 is a leap year, so day 366 is its last. At eight decimals the day becomes 367.00000000,
    // which is day 1 of 2057, so the range check has to see the year after rounding and not the
    // stored one.
    set.EpochDay = 366.999999999;
    EXPECT_THROW(elements::WriteTwoLine(set), std::invalid_argument);
}

TEST(TwoLine, EpochDayThatRoundsToNewYearCarries)
{
    ElementSet set = ReadElementSets(IssLine1 + "\n" + IssLine2 + "\n", "iss.tle", {}).Sets[0];
    set.EpochYear = 2023;
    set.EpochDay = 365.999999999;  // 0.09 ms before 1 January 2024
    const std::string text = elements::WriteTwoLine(set);
    // 2023 has 365 days, so without the carry the field would read 23366.00000000, a day that year
    // doesn't have. Offset 18 with length 14 covers the whole epoch field, columns 19 to 32.
    EXPECT_EQ(text.substr(18, 14), "24001.00000000");
    // RoundToFormat has to make the same carry as the writer, so that it predicts what reading the
    // text gives back.
    const ElementSet rounded = elements::RoundToFormat(set, elements::TextFormat::TwoLine);
    EXPECT_EQ(rounded.EpochYear, 2024);
    EXPECT_EQ(rounded.EpochDay, 1.0);
}

TEST(TwoLine, ImpliedDecimalAndExponentFields)
{
    struct Case {
        double NdotHalf, NddotSixth, BStar;
        const char* Columns34To61;  // ndot/2, nddot/6, B* as printed
    };
    // The first field is a sign, a point and eight decimals; the other two are a sign, five
    // mantissa digits and a signed exponent digit. For 1.23456e-4 the mantissa form is
    // 0.123456e-3, which rounds to 12346-3. For 0.999996 the mantissa rounds to 1.00000 and must
    // be rewritten as 0.10000 with exponent +1.
    const Case cases[] = {
        {0.0, 0.0, 0.0, " .00000000  00000-0  00000-0"},
        {-0.00002182, 0.0, -0.11606e-4, "-.00002182  00000-0 -11606-4"},
        {0.99999999, 0.81888e-5, 0.49949e-3, " .99999999  81888-5  49949-3"},
        {0.02550794, -0.30915e-6, 0.18784e-3, " .02550794 -30915-6  18784-3"},
        {0.0, 0.0, 0.13519, " .00000000  00000-0  13519-0"},
        {0.0, 0.0, 1.23456e-4, " .00000000  00000-0  12346-3"},  // rounded to 5 digits
        {0.0, 0.0, 0.999996, " .00000000  00000-0  10000+1"},    // mantissa carries into the exponent
        {0.0, 0.0, 3e-15, " .00000000  00000-0  00000-0"},       // below the field's smallest step
    };
    ElementSet set = ReadElementSets(IssLine1 + "\n" + IssLine2 + "\n", "iss.tle", {}).Sets[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Columns34To61);
        set.MeanMotionDot = c.NdotHalf;
        set.MeanMotionDdot = c.NddotSixth;
        set.BStar = c.BStar;
        const std::string text = elements::WriteTwoLine(set);
        // Three fields of 10, 8 and 8 characters with a blank between them make 28, starting at
        // column 34.
        EXPECT_EQ(text.substr(33, 28), c.Columns34To61);
        const ElementSet back = ReadElementSets(text, "w.tle", {}).Sets[0];
        const ElementSet rounded = elements::RoundToFormat(set, elements::TextFormat::TwoLine);
        // Exact equality: RoundToFormat must return the same double as writing the set and reading
        // it back.
        EXPECT_EQ(back.BStar, rounded.BStar);
        EXPECT_EQ(back.MeanMotionDdot, rounded.MeanMotionDdot);
        // 1.23456e-4 comes back as 1.2346e-4, off by 4e-9 where about 6.2e-9 is allowed. The
        // absolute term covers 3e-15, which comes back as zero.
        EXPECT_NEAR(back.BStar, c.BStar, 0.5e-4 * std::abs(c.BStar) + 1e-14);  // half a unit of 5 digits; 1e-14 the smallest step
    }
    // The field has no digit before the point, so 0.99999999 is the largest value it can hold. The
    // comma expression sets the value and then writes.
    EXPECT_THROW((set.MeanMotionDot = 1.0, elements::WriteTwoLine(set)), std::invalid_argument);
}

TEST(TwoLine, NameLineForms)
{
    struct Case {
        const char* Text;
        const char* Name;
    };
    const Case cases[] = {
        {"0 ISS (ZARYA)", "ISS (ZARYA)"},  // the catalogue's "0 " prefix
        {"  ISS (ZARYA)   ", "ISS (ZARYA)"},
        {"MOON 2025-01-06 +7d", "MOON 2025-01-06 +7d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const ElementSet set =
            ReadElementSets(std::string(c.Text) + "\n" + IssLine1 + "\n" + IssLine2 + "\n", "n.tle", {}).Sets[0];
        EXPECT_EQ(set.Name, c.Name);
    }
    // A name that would read as a set line is written with the "0 " prefix.
    ElementSet set = ReadElementSets(IssLine1 + "\n" + IssLine2 + "\n", "iss.tle", {}).Sets[0];
    set.Name = "1 ODD NAME";
    const std::string text = elements::WriteTwoLine(set);
    EXPECT_EQ(text.substr(0, 13), "0 1 ODD NAME\n");
    EXPECT_EQ(ReadElementSets(text, "w.tle", {}).Sets[0].Name, "1 ODD NAME");
    // A line break inside the name would split it over two lines of the file, so the writer
    // refuses it.
    set.Name = "BAD\nNAME";
    EXPECT_THROW(elements::WriteTwoLine(set), std::invalid_argument);
}

TEST(TwoLine, SpanFromAFittedSetsName)
{
    const elements::SetRecord set =
        ReadElementSets("MOON 2024-02-26 +14d\n" + IssLine1 + "\n" + IssLine2 + "\n", "f.tle", {}).Sets[0];
    // ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(set.Span.has_value());
    EXPECT_EQ(set.Span->Year, 2024);
    EXPECT_EQ(set.Span->Month, 2);
    EXPECT_EQ(set.Span->Day, 26);
    EXPECT_EQ(set.Span->Days, 14);
    // Names that are not of the form leave Span empty; an impossible date
    // in that form is an error.
    for (const char* name : {"MOON", "MOON January 2025", "MOON 2024-02-26", "MOON 2024-02-26 +d"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadElementSets(std::string(name) + "\n" + IssLine1 + "\n" + IssLine2 + "\n", "f.tle", {})
                         .Sets[0]
                         .Span.has_value());
    }
    for (const char* name : {"MOON 2023-02-29 +7d", "MOON 2024-13-01 +7d", "MOON 2024-01-01 +0d"}) {
        SCOPED_TRACE(name);
        try {
            ReadElementSets(std::string(name) + "\n" + IssLine1 + "\n" + IssLine2 + "\n", "f.tle", {});
            // Without this the test would pass silently if nothing were thrown. ADD_FAILURE
            // doesn't return, so the remaining names are still tried.
            ADD_FAILURE() << "no error";
        } catch (const elements::ElementSetError& error) {
            EXPECT_EQ(error.Line(), 1);
            EXPECT_EQ(error.Field(), "name");
        }
    }
}

TEST(TwoLine, SpanOfHoursFromAFittedSetsName)
{
    const struct {
        const char* Name;
        int Year, Month, Day, Hour, Hours;
    } good[] = {
        {"MOON 2025-03-01T12 +12h", 2025, 3, 1, 12, 12},
        {"MOON 2025-03-02T00 +1h", 2025, 3, 2, 0, 1},
        {"MOON 9999-12-31T23 +744h", 9999, 12, 31, 23, 744},
    };
    // The last case starts in the final hour of year 9999 and its 744 hours, or 31 days, run past
    // that year; it is still accepted, since only the start and the length are checked.
    for (const auto& c : good) {
        SCOPED_TRACE(c.Name);
        const elements::SetRecord set =
            ReadElementSets(std::string(c.Name) + "\n" + IssLine1 + "\n" + IssLine2 + "\n", "f.tle", {}).Sets[0];
        ASSERT_TRUE(set.Span.has_value());
        EXPECT_EQ(set.Span->Year, c.Year);
        EXPECT_EQ(set.Span->Month, c.Month);
        EXPECT_EQ(set.Span->Day, c.Day);
        EXPECT_EQ(set.Span->Hour, c.Hour);
        EXPECT_EQ(set.Span->Hours, c.Hours);
        // A span in hours leaves Days at zero, so the two forms can be told apart.
        EXPECT_EQ(set.Span->Days, 0);
    }
    // Not of the form: a plain name without a span.
    for (const char* name : {"MOON 2025-03-01T12", "MOON 2025-03-01T1 +12h", "MOON 2025-03-01T12 +h",
                             "MOON 2025-03-01T12 +12d", "MOON 2025-03-01 +12h"}) {
        // The unit has to match the start: a start with an hour takes h, a plain date takes d. The
        // hour needs two digits, and a start without a length is no span.
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadElementSets(std::string(name) + "\n" + IssLine1 + "\n" + IssLine2 + "\n", "f.tle", {})
                         .Sets[0]
                         .Span.has_value());
    }
    // Of the form but no such hour or length: an error naming the name.
    for (const char* name : {"MOON 2025-03-01T24 +1h", "MOON 2025-03-01T12 +0h", "MOON 2025-02-29T00 +1h"}) {
        SCOPED_TRACE(name);
        try {
            ReadElementSets(std::string(name) + "\n" + IssLine1 + "\n" + IssLine2 + "\n", "f.tle", {});
            ADD_FAILURE() << "no error";
        } catch (const elements::ElementSetError& error) {
            EXPECT_EQ(error.Line(), 1);
            EXPECT_EQ(error.Field(), "name");
        }
    }
}

TEST(TwoLine, VerificationFileReadsWithChecksumsIgnored)
{
    // With true, a checksum that doesn't tally becomes a warning and the set is kept; the default
    // options throw instead.
    const auto result = elements::ReadElementSetFile(VerificationSetFile, ReadOptions{true});
    ASSERT_EQ(result.Sets.size(), 33u);
    // The last objects' lines do not tally: one warning per such line.
    ASSERT_EQ(result.Warnings.size(), 5u);
    for (const std::string& warning : result.Warnings) {
        SCOPED_TRACE(warning);
        // Searching backwards from position 0 can only match at the very start, so this tests that
        // the warning begins with the file name and a colon.
        EXPECT_EQ(warning.rfind(VerificationSetFile + ":", 0), 0u);
        EXPECT_NE(warning.find(": checksum: "), std::string::npos);
    }
    EXPECT_EQ(result.Warnings[0].substr(VerificationSetFile.size()), ":100: checksum: column 69 holds '4', the line's digits give 2");

    struct Case {
        std::size_t Index;
        long Catalog;
        const char* Designator;
        int ElementNumber;
        double NddotSixth, BStar;
        double Start, Stop, Step;
    };
    const Case cases[] = {
        {0, 5, "58002B", 475, 0.0, 0.28098e-4, 0.0, 4320.0, 360.0},
        {6, 11801, "", 1, 0.0, 0.14311e-1, 0.0, 1440.0, 360.0},  // blank designator, type and number
        {8, 16925, "86065D", 448, -0.30915e-6, 0.18784e-3, 0.0, 1440.0, 120.0},
        {11, 22312, "93002D", 395, 0.81888e-5, 0.49949e-3, 54.2028672, 1440.0, 20.0},
        {26, 29141, "85108AA", 71, 0.0, 0.13519, 0.0, 440.0, 20.0},
        {32, 20413, "83020D", 704, 0.0, 0.0, 1844000.0, 1845100.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Catalog);
        // at() throws on an index beyond the end.
        const elements::SetRecord& set = result.Sets.at(c.Index);
        EXPECT_EQ(set.CatalogNumber, c.Catalog);
        EXPECT_EQ(set.InternationalDesignator, c.Designator);
        EXPECT_EQ(set.ElementSetNumber, c.ElementNumber);
        EXPECT_EQ(set.MeanMotionDdot, c.NddotSixth);
        EXPECT_EQ(set.BStar, c.BStar);
        ASSERT_TRUE(set.Window.has_value());
        EXPECT_EQ(set.Window->StartMinutes, c.Start);
        EXPECT_EQ(set.Window->StopMinutes, c.Stop);
        EXPECT_EQ(set.Window->StepMinutes, c.Step);
        EXPECT_EQ(set.SourceFile, VerificationSetFile);
    }
    EXPECT_EQ(result.Sets[0].SourceLine, 3);

    // Every set written and read again gives the same numbers (the file's
    // digits are the format's).
    for (const ElementSet& set : result.Sets) {
        SCOPED_TRACE(set.CatalogNumber);
        // This read is strict, and it passes even for the sets whose own lines don't tally,
        // because the writer works out new checksums instead of carrying over the old ones.
        const ElementSet back = ReadElementSets(elements::WriteTwoLine(set), "w.tle", {}).Sets[0];
        EXPECT_EQ(back.EpochDay, set.EpochDay);
        EXPECT_EQ(back.MeanMotionDot, set.MeanMotionDot);
        EXPECT_EQ(back.MeanMotionDdot, set.MeanMotionDdot);
        EXPECT_EQ(back.BStar, set.BStar);
        EXPECT_EQ(back.Eccentricity, set.Eccentricity);
        EXPECT_EQ(back.MeanMotion, set.MeanMotion);
        EXPECT_EQ(back.RightAscension, set.RightAscension);
        EXPECT_EQ(back.RevolutionNumber, set.RevolutionNumber);
    }
}

TEST(TwoLine, VerificationFileStopsAtTheFirstMismatchedChecksum)
{
    try {
        elements::ReadElementSetFile(VerificationSetFile, ReadOptions{});
        FAIL() << "no error";
    } catch (const elements::ElementSetError& error) {
        EXPECT_EQ(error.File(), VerificationSetFile);
        EXPECT_EQ(error.Line(), 100);
        EXPECT_EQ(error.Field(), "checksum");
    }
}

}  // namespace
