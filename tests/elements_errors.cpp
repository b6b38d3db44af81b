// Bad input in every format: one ElementSetError naming the file, the line
// and the field, and nothing read.

#include <gtest/gtest.h>

#include <string>

#include "elements/ElementSetText.h"
#include "tests/ElementSetSamples.h"
#include "tests/ProcessRunner.h"

namespace {

struct Case {
    const char* What;
    std::string Text;
    int Line;
    const char* Field;
};

TEST(ElementSetErrors, NameFileLineAndField)
{
    const Case cases[] = {
        {"wrong checksum", "ISS\n" + IssLine1.substr(0, 68) + "8\n" + IssLine2 + "\n", 2, "checksum"},
        {"checksum on line 2", IssLine1 + "\n" + IssLine2.substr(0, 68) + "0\n", 2, "checksum"},
        {"short line 1", IssLine1.substr(0, 68) + "\n" + IssLine2 + "\n", 1, "line 1"},
        {"short line 2", IssLine1 + "\n" + IssLine2.substr(0, 60) + "\n", 2, "line 2"},
        {"inclination not a number", IssLine1 + "\n" + Edit(IssLine2, 9, " 51.64x6") + "\n", 2, "inclination"},
        {"epoch day field", Edit(IssLine1, 21, "264.5178252x") + "\n" + IssLine2 + "\n", 1, "epoch day"},
        {"epoch day outside the year", Edit(IssLine1, 21, "367.00000000") + "\n" + IssLine2 + "\n", 1, "epoch day"},
        {"B* exponent", Edit(IssLine1, 54, "-11606x4") + "\n" + IssLine2 + "\n", 1, "B*"},
        {"eccentricity digits", IssLine1 + "\n" + Edit(IssLine2, 27, "00067a3") + "\n", 2, "eccentricity"},
        {"catalog numbers differ", IssLine1 + "\n" + Edit(IssLine2, 3, "25545") + "\n", 2, "catalog number"},
        {"classification", Edit(IssLine1, 8, "X") + "\n" + IssLine2 + "\n", 1, "classification"},
        {"mean motion zero", IssLine1 + "\n" + Edit(IssLine2, 53, " 0.00000000") + "\n", 1, "mean motion"},
        {"window not numbers", IssLine1 + "\n" + IssLine2 + "   0.0  1440.0  abc\n", 2, "window"},
        {"window incomplete", IssLine1 + "\n" + IssLine2 + "   0.0  1440.0\n", 2, "window"},
        {"name line alone", "ISS\n", 1, "content"},  // one line of text is no set of any form
        {"line 1 alone", "# one\n" + IssLine1 + "\n", 2, "line 2"},
        {"line 2 first", IssLine2 + "\n" + IssLine1 + "\n", 1, "line 1"},
        {"set cut after line 1", IssLine1 + "\n" + IssLine2 + "\nISS\n" + IssLine1 + "\n", 4, "line 2"},
        {"line 1 then text", IssLine1 + "\nnot a line 2\n", 2, "line 2"},
        {"unknown content", "# comment\n\nhello world\nsecond line\n", 3, "content"},
        {"empty", "", 1, "content"},
        {"comments only", "# a\n# b\n", 2, "content"},
        {"AMSAT cut", "Satellite: X\nCatalog number: 1\n", 2, "Epoch time"},
        {"AMSAT wrong label", "Satellite: X\nCatalog: 1\n", 2, "Catalog number"},
        {"AMSAT unit", "Satellite: X\nCatalog number: 1\nEpoch time: 00225.5\nElement set: 1\nInclination: 51 rad\n", 5,
         "Inclination"},
        {"AMSAT epoch form", "Satellite: X\nCatalog number: 1\nEpoch time: 225.5\n", 3, "Epoch time"},
        {"AMSAT eccentricity 1", "Satellite: X\nCatalog number: 1\nEpoch time: 00225.5\nElement set: 1\n"
         "Inclination: 51 deg\nRA of node: 1 deg\nEccentricity: 1.0\nArg of perigee: 1 deg\nMean anomaly: 1 deg\n"
         "Mean motion: 1 rev/day\nDecay rate: 0 rev/day^2\nEpoch rev: 1\nChecksum: 30\n", 1, "eccentricity"},
        {"XML truncated", "<ndm><omm><body>", 1, "XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        try {
            const auto result = elements::ReadElementSets(c.Text, "in.txt", {});
            // Reached only when the reader accepts the text; the number of sets shows what it made
            // of it.
            ADD_FAILURE() << "no error, " << result.Sets.size() << " sets";
        } catch (const elements::ElementSetError& error) {
            EXPECT_EQ(error.File(), "in.txt");
            EXPECT_EQ(error.Line(), c.Line) << error.what();
            EXPECT_EQ(error.Field(), c.Field) << error.what();
            // The message starts with file, line and field in a fixed form, such as "in.txt:2:
            // checksum: " for the first case.
            const std::string prefix = "in.txt:" + std::to_string(c.Line) + ": " + c.Field + ": ";
            // rfind with position 0 can match only at the start of the string, so this tests for a
            // prefix.
            EXPECT_EQ(std::string(error.what()).rfind(prefix, 0), 0u) << error.what();
            // A message stays on one line even when the text it complains about has several.
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
        }
    }
}

TEST(ElementSetErrors, FilesThatCannotBeRead)
{
    // A missing file and a directory: no permission bits involved, so the
    // test holds for root too.
    TemporaryDirectory directory;
    for (const std::string& path : {directory.File("missing.tle"), directory.Path()}) {
        SCOPED_TRACE(path);
        try {
            elements::ReadElementSetFile(path, {});
            ADD_FAILURE() << "no error";
        } catch (const elements::ElementSetError& error) {
            EXPECT_EQ(error.File(), path);
            // No line has been read when the file itself fails, so the line is 0 and the field is
            // "file".
            EXPECT_EQ(error.Line(), 0);
            EXPECT_EQ(error.Field(), "file");
        }
    }
}

TEST(ElementSetErrors, FormatIsTakenFromContentNotName)
{
    TemporaryDirectory directory;
    // The name suggests XML on purpose: a reader that went by the extension would fail on this
    // text instead of finding the two-line form.
    const std::string path = directory.File("elements.xml");  // a two-line set under an XML name
    WriteFile(path, IssLine1 + "\n" + IssLine2 + "\n");
    const auto result = elements::ReadElementSetFile(path, {});
    EXPECT_EQ(result.Format, elements::TextFormat::TwoLine);
    // The record keeps the path as it was passed in, and at() throws on an empty result instead of
    // reading past its end.
    EXPECT_EQ(result.Sets.at(0).SourceFile, path);
}

}  // namespace
