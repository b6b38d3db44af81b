// The AMSAT verbose form: the published checksums of two sets, the layout
// the writer gives, and reading back.

#include <gtest/gtest.h>

#include <string>

#include "elements/ElementSetText.h"
#include "tests/ElementSetSamples.h"

namespace {

using sgp4::ElementSet;

// Checks the AMSAT reader and writer against two published sets, each kept beside the numbers it
// should read as. The Sets table feeds every test: its text goes through ReadElementSets, and the
// record is compared field by field or handed to WriteAmsat, whose output is compared or read
// again. The later tests alter or join the same texts to see which line, field or warning comes
// back. Numbers are compared exactly, so a value in the table needs the same digits as its text.
struct Published {
    const char* Text;  // as published: labels, values and units
    const char* Name;
    long Catalog;
    int Year;
    double Day;
    int ElementSetNumber;
    double Inclination, Node, Eccentricity, Perigee, Anomaly, Motion, Decay;
    long Rev;
    int Checksum;
};

// The checksum adds up the digits and counts a minus sign as 1, over names and units too. For
// AO-07 the rows give 8 + 15 + 45 + 20 + 24 + 26 + 4 + 27 + 30 + 32 + 20 + 11 = 262: the name
// gives 8 from its hyphen and its 7, and the decay row gives 20 only with the 2 of rev/day^2.
const Published Sets[] = {
    {IssAmsat,
     "ISS (ZARYA)", 25544, 2000, 225.77853128, 954, 51.5750, 210.9643, 0.0011506, 237.0618, 183.7134, 15.71169901,
     4.6489e-4, 9881, 307},
    {"Satellite: AO-07\n"
     "Catalog number: 07530\n"
     "Epoch time:      12256.61218065\n"
     "Element set:     479\n"
     "Inclination:       101.4099 deg\n"
     "RA of node:        250.4681 deg\n"
     "Eccentricity:     0.0012001\n"
     "Arg of perigee:    109.6272 deg\n"
     "Mean anomaly:      250.6089 deg\n"
     "Mean motion:    12.53591141 rev/day\n"
     "Decay rate:       -2.7e-07 rev/day^2\n"
     "Epoch rev:           73100\n"
     "Checksum:              262\n",
     "AO-07", 7530, 2012, 256.61218065, 479, 101.4099, 250.4681, 0.0012001, 109.6272, 250.6089, 12.53591141,
     -2.7e-07, 73100, 262},
};

TEST(Amsat, PublishedSetsReadWithTheirChecksums)
{
    for (const Published& p : Sets) {
        SCOPED_TRACE(p.Name);
        const auto result = elements::ReadElementSets(p.Text, "amsat.txt", {});
        ASSERT_EQ(result.Format, elements::TextFormat::Amsat);
        // An ASSERT, because Sets[0] is read just below and must exist.
        ASSERT_EQ(result.Sets.size(), 1u);
        EXPECT_TRUE(result.Warnings.empty());
        const elements::SetRecord& set = result.Sets[0];
        EXPECT_EQ(set.Name, p.Name);
        EXPECT_EQ(set.CatalogNumber, p.Catalog);
        // Epoch time packs a two-digit year in front of the day of the year: 12256.61218065 is day
        // 256.61218065 of 2012.
        EXPECT_EQ(set.EpochYear, p.Year);
        EXPECT_EQ(set.EpochDay, p.Day);
        EXPECT_EQ(set.ElementSetNumber, p.ElementSetNumber);
        EXPECT_EQ(set.Inclination, p.Inclination);
        EXPECT_EQ(set.RightAscension, p.Node);
        EXPECT_EQ(set.Eccentricity, p.Eccentricity);
        EXPECT_EQ(set.ArgumentOfPerigee, p.Perigee);
        EXPECT_EQ(set.MeanAnomaly, p.Anomaly);
        EXPECT_EQ(set.MeanMotion, p.Motion);
        EXPECT_EQ(set.MeanMotionDot, p.Decay);  // Decay rate carries the two-line field ndot/2
        EXPECT_EQ(set.RevolutionNumber, p.Rev);
        EXPECT_EQ(set.BStar, 0.0);
        EXPECT_EQ(set.SourceLine, 1);
    }
}

TEST(Amsat, WriterGivesThePublishedChecksums)
{
    for (const Published& p : Sets) {
        SCOPED_TRACE(p.Name);
        const ElementSet set = elements::ReadElementSets(p.Text, "amsat.txt", {}).Sets[0];
        const std::string text = elements::WriteAmsat(set);
        // The search runs from the end because the checksum is the last row, so the rest of the
        // text is that row alone.
        const std::string last = text.substr(text.rfind("Checksum:"));
        // "Checksum:" is 9 characters long, so the search for the number starts right after the
        // colon and skips the padding, however wide it is.
        EXPECT_EQ(last.substr(last.find_first_not_of(' ', 9)), std::to_string(p.Checksum) + "\n");
        // Reading the text back also proves that the written checksum tallies, since these options
        // refuse a wrong one.
        const ElementSet back = elements::ReadElementSets(text, "w.txt", {}).Sets[0];
        EXPECT_EQ(back.MeanMotionDot, set.MeanMotionDot);
        EXPECT_EQ(back.EpochDay, set.EpochDay);
        EXPECT_EQ(back.MeanMotion, set.MeanMotion);
    }
}

TEST(Amsat, ExactLayout)
{
    // The text read here pads its columns differently from the text expected below, so the layout
    // must come from the writer. Blanks add nothing to the checksum, which stays 262.
    const ElementSet set = elements::ReadElementSets(Sets[1].Text, "amsat.txt", {}).Sets[0];
    EXPECT_EQ(elements::WriteAmsat(set),
              "Satellite: AO-07\n"
              "Catalog number:          07530\n"
              "Epoch time:     12256.61218065\n"
              "Element set:               479\n"
              "Inclination:          101.4099 deg\n"
              "RA of node:           250.4681 deg\n"
              "Eccentricity:        0.0012001\n"
              "Arg of perigee:       109.6272 deg\n"
              "Mean anomaly:         250.6089 deg\n"
              "Mean motion:       12.53591141 rev/day\n"
              "Decay rate:           -2.7e-07 rev/day^2\n"
              "Epoch rev:               73100\n"
              "Checksum:                  262\n");
}

TEST(Amsat, ChecksumCountsSignsAndUnits)
{
    // The units' "2" and the signs count: dropping "^2" or a sign breaks the tally.
    const std::string iss = Sets[0].Text;
    // One replacement in the ISS text, and whether the checksum still holds after it.
    struct Case {
        std::string From, To;
        bool Tallies;
    };
    // The first row replaces a text by itself and serves as the control. The exponent's sign
    // change lifts the tally from 307 to 308, and revolution 9880 lowers it to 306.
    const Case cases[] = {
        {"rev/day^2", "rev/day^2", true},
        {"Checksum:             307", "Checksum:             308", false},
        {"4.6489e-4", "4.6489e+4", false},  // minus 1, plus 2
        {"Epoch rev:           9881", "Epoch rev:           9880", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.To);
        std::string text = iss;
        text.replace(text.find(c.From), c.From.size(), c.To);
        if (c.Tallies) {
            EXPECT_NO_THROW(elements::ReadElementSets(text, "a.txt", {}));
            continue;
        }
        try {
            elements::ReadElementSets(text, "a.txt", {});
            ADD_FAILURE() << "no error";
        } catch (const elements::ElementSetError& error) {
            // A set has 13 rows and the checksum is the last, so the error names that row even
            // when the altered digit stands in another one.
            EXPECT_EQ(error.Line(), 13);
            EXPECT_EQ(error.Field(), "checksum");
        }
        // With this option set, the mismatch that was an error above becomes a single warning with
        // the same file, line and field.
        const auto result = elements::ReadElementSets(text, "a.txt", elements::ReadOptions{true});
        ASSERT_EQ(result.Warnings.size(), 1u);
        EXPECT_EQ(result.Warnings[0].rfind("a.txt:13: checksum: ", 0), 0u);
    }
}

TEST(Amsat, SeveralSetsWithBlankLinesAndComments)
{
    const std::string text = std::string("# two sets\n") + Sets[0].Text + "\n\n" + Sets[1].Text;
    const auto result = elements::ReadElementSets(text, "two.txt", {});
    ASSERT_EQ(result.Sets.size(), 2u);
    EXPECT_EQ(result.Sets[0].SourceLine, 2);
    EXPECT_EQ(result.Sets[1].SourceLine, 17);
    EXPECT_EQ(result.Sets[1].Name, "AO-07");
}

}  // namespace
