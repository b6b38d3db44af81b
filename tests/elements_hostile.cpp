// Hostile input for every element-set reader: blanks inside numbers, bytes in
// the blank columns, huge and non-finite values, fields given twice, cut
// sets, odd bytes and encodings. Each must give one ElementSetError naming
// the file, the line and the field (or, for a fault of the whole file, the
// file alone), never a set read wrong or a message that moves the terminal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/ElementSetText.h"
#include "tests/ElementSetSamples.h"
#include "tests/HostileText.h"
#include "tests/ProcessRunner.h"

namespace {

using elements::ReadOptions;

// Builds damaged texts from one good set per format and expects each reader to refuse them with
// the right line, field and piece of message. Most tests fill a list of Hostile entries and hand
// it to ExpectRefused; a few check the opposite, that odd but valid input still gives the right
// values. Alterations are made with Edit, by column, in two-line sets and with Replace, by
// content, in the other forms. Where LineOf supplies the expected line, it searches the unaltered
// text, so an alteration that adds a line before the fault needs a correction of its own.
TEST(HostileTwoLine, BlanksInsideExponentFieldsAndBytesInBlankColumns)
{
    std::vector<Hostile> cases = {
        // Another reader takes " 2809 -4" for 0.2809e-4, this one took
        // 0.02809e-4: neither reading is safe.
        {"B* blank before the exponent", Edit(IssLine1, 54, " 2809 -4") + "\n" + IssLine2 + "\n", 1, "B*",
         "blank inside"},
        {"B* blank between digits", Edit(IssLine1, 54, " 1 234-5") + "\n" + IssLine2 + "\n", 1, "B*", "blank inside"},
        {"nddot/6 blank before the exponent", Edit(IssLine1, 45, " 1234 -5") + "\n" + IssLine2 + "\n", 1, "nddot/6",
         "blank inside"},
        {"B* no digits", Edit(IssLine1, 54, "      -4") + "\n" + IssLine2 + "\n", 1, "B*"},
        {"B* exponent blank", Edit(IssLine1, 54, " 12345 4") + "\n" + IssLine2 + "\n", 1, "B*"},
        {"ndot/2 blank inside", Edit(IssLine1, 34, " .0000 182") + "\n" + IssLine2 + "\n", 1, "ndot/2"},
        {"mean motion blank inside", IssLine1 + "\n" + Edit(IssLine2, 53, "15.7212 391") + "\n", 2, "mean motion"},
        {"epoch day NUL", Edit(IssLine1, 25, std::string(1, '\0')) + "\n" + IssLine2 + "\n", 1, "epoch day"},
        {"line 1 cut", IssLine1.substr(0, 40) + "\n" + IssLine2 + "\n", 1, "line 1"},
        {"line 2 cut", IssLine1 + "\n" + IssLine2.substr(0, 40) + "\n", 2, "line 2"},
        {"name line then the end", "ISS\n" + IssLine1 + "\n" + IssLine2 + "\nISS\n", 4, "line 1"},
    };
    for (const int column : {9, 18, 33, 44, 53, 62, 64})
        for (const char byte : {'7', '\0', '\x1b'})
            cases.push_back({"line 1 column " + std::to_string(column),
                             Edit(IssLine1, column, std::string(1, byte)) + "\n" + IssLine2 + "\n", 1, "line 1",
                             "column " + std::to_string(column) + " "});
    for (const int column : {8, 17, 26, 34, 43, 52})
        for (const char byte : {'7', '\0', '\x1b'})
            cases.push_back({"line 2 column " + std::to_string(column),
                             IssLine1 + "\n" + Edit(IssLine2, column, std::string(1, byte)) + "\n", 2, "line 2",
                             "column " + std::to_string(column) + " "});
    ExpectRefused(cases);
}

TEST(HostileTwoLine, LeadingBlanksOfAnExponentFieldStandForZeros)
{
    // The counterpart to the refused " 2809 -4": here the blanks stand in front of the digits, not
    // among them. The first is the sign column, and the other five characters, " 2809", read as
    // 02809 behind an implied decimal point, which gives 0.02809e-4. The altered line also needs a
    // checksum that tallies, or these options would refuse it.
    const auto set =
        elements::ReadElementSets(Edit(IssLine1, 54, "  2809-4") + "\n" + IssLine2 + "\n", "in.tle", {}).Sets.at(0);
    EXPECT_EQ(set.BStar, 0.02809e-4);
}

TEST(HostileTwoLine, NameLinesOfAnyTextAndAByteOrderMark)
{
    // A text, and the name its only set must get.
    struct Case {
        const char* What;
        std::string Text;
        const char* Name;
    };
    const Case cases[] = {
        {"name taken for XML", "<NONAME>\n" + IssLine1 + "\n" + IssLine2 + "\n", "<NONAME>"},
        {"name like a heading", "Satellite: X\n" + IssLine1 + "\n" + IssLine2 + "\n", "Satellite: X"},
        {"BOM before a name", "\xEF\xBB\xBFISS (ZARYA)\n" + IssLine1 + "\n" + IssLine2 + "\n", "ISS (ZARYA)"},
        {"BOM before line 1", "\xEF\xBB\xBF" + IssLine1 + "\n" + IssLine2 + "\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const auto result = elements::ReadElementSets(c.Text, "in.tle", {});
        EXPECT_EQ(result.Format, elements::TextFormat::TwoLine);
        ASSERT_EQ(result.Sets.size(), 1u);
        EXPECT_EQ(result.Sets[0].Name, c.Name);
        EXPECT_EQ(result.Sets[0].CatalogNumber, 25544);
    }
}

// A name longer than any form's (a 10 MB name line once filled a table of
// gigabytes): refused in every form, naming the field; the longest is taken.
TEST(HostileNames, ANameBeyondTheLongestIsRefusedInEveryForm)
{
    // The limit is 128 bytes, so this name is just allowed and the next one, at 129, is one byte
    // too long.
    const std::string longest(elements::MaximumNameBytes, 'M');
    const std::string tooLong = longest + "M";
    const auto read = elements::ReadElementSets(longest + "\n" + IssLine1 + "\n" + IssLine2 + "\n", "in.tle", {});
    ASSERT_EQ(read.Sets.size(), 1u);
    EXPECT_EQ(read.Sets[0].Name, longest);
    // A set that was read properly is given the long name, so the name is the only thing wrong
    // with the texts below.
    sgp4::ElementSet named = read.Sets[0];
    named.Name = tooLong;
    // The two-line text is put together by hand and the other three come from the writers. They
    // are called outside the try block, so a writer that refused the name would fail the test: the
    // limit is checked on reading.
    const std::string forms[] = {tooLong + "\n" + IssLine1 + "\n" + IssLine2 + "\n", elements::WriteOmm({named}),
                                 elements::WriteOmmJson({named}, false), elements::WriteOmmCsv({named})};
    for (const std::string& text : forms) {
        try {
            elements::ReadElementSets(text, "in", {});
            ADD_FAILURE() << "read without error: " << text.substr(0, 200);
        } catch (const elements::ElementSetError& error) {
            EXPECT_EQ(error.Field(), "name");
            EXPECT_NE(std::string(error.what()).find("129 bytes; a set's name has at most 128"), std::string::npos)
                << error.what();
        }
    }
}

// A std::string copy, because the cases below search it, cut it and append to it.
const std::string Amsat = IssAmsat;

TEST(HostileAmsat, HugeNonFiniteCutAndRepeated)
{
    // The mean motion row refuses an exponent, as a case below shows, so the value has to be
    // spelled out in 101 digits to get as far as the range check.
    const std::string huge = "1" + std::string(100, '0');  // 1e100 without exponent
    std::vector<Hostile> cases = {
        {"mean motion 1e100", Replace(Amsat, "15.71169901", huge), 1, "mean motion", "below 100", true},
        {"mean motion 100", Replace(Amsat, "15.71169901", "100.0"), 1, "mean motion", "below 100", true},
        {"mean motion with exponent", Replace(Amsat, "15.71169901", "1e100"), 10, "Mean motion", "", true},
        {"decay rate overflows", Replace(Amsat, "4.6489e-4", "4.6e400"), 11, "Decay rate", "", true},
        {"eccentricity nan", Replace(Amsat, "0.0011506", "nan"), 7, "Eccentricity", "", true},
        {"blank inside a value", Replace(Amsat, "51.5750 deg", "51. 5750 deg"), 5, "Inclination", "", true},
        {"row repeated", Replace(Amsat, "Epoch time:", "Catalog number: 25544\nEpoch time:"), 3, "Epoch time", "",
         true},
        {"NUL in a value", Replace(Amsat, "9881", std::string("98\0" "81", 5)), 12, "Epoch rev", "", true},
        {"second set cut", Amsat + "Satellite: X\n", 14, "Catalog number", "ends before", true},
    };
    // Cut after every row.
    const char* const labels[] = {"Catalog number", "Epoch time",   "Element set", "Inclination",
                                  "RA of node",     "Eccentricity", "Arg of perigee", "Mean anomaly",
                                  "Mean motion",    "Decay rate",   "Epoch rev",   "Checksum"};
    // The end of the text kept so far, which is also the start of the next row.
    std::size_t end = 0;
    for (int row = 0; row < 12; ++row) {
        end = Amsat.find('\n', end) + 1;
        cases.push_back({std::string("cut before ") + labels[row], Amsat.substr(0, end), row + 1, labels[row],
                         "ends before"});
    }
    ExpectRefused(cases);
}

const std::string OmmSet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ndm>\n<omm id=\"CCSDS_OMM_VERS\" version=\"2.0\">\n<header><CREATION_DATE/><ORIGINATOR/></header>\n<body>\n"
    "<segment>\n<metadata>\n<OBJECT_NAME>VANGUARD 1</OBJECT_NAME>\n<OBJECT_ID>1958-002B</OBJECT_ID>\n"
    "<CENTER_NAME>EARTH</CENTER_NAME>\n<REF_FRAME>TEME</REF_FRAME>\n<TIME_SYSTEM>UTC</TIME_SYSTEM>\n"
    "<MEAN_ELEMENT_THEORY>SGP4</MEAN_ELEMENT_THEORY>\n</metadata>\n<data>\n<meanElements>\n"
    "<EPOCH>2020-10-13T04:52:48.472320</EPOCH>\n<MEAN_MOTION>10.84869164</MEAN_MOTION>\n"
    "<ECCENTRICITY>.1845686</ECCENTRICITY>\n<INCLINATION>34.2443</INCLINATION>\n"
    "<RA_OF_ASC_NODE>225.5254</RA_OF_ASC_NODE>\n<ARG_OF_PERICENTER>162.2516</ARG_OF_PERICENTER>\n"
    "<MEAN_ANOMALY>205.2356</MEAN_ANOMALY>\n</meanElements>\n<tleParameters>\n<EPHEMERIS_TYPE>0</EPHEMERIS_TYPE>\n"
    "<CLASSIFICATION_TYPE>U</CLASSIFICATION_TYPE>\n<NORAD_CAT_ID>5</NORAD_CAT_ID>\n"
    "<ELEMENT_SET_NO>999</ELEMENT_SET_NO>\n<REV_AT_EPOCH>21814</REV_AT_EPOCH>\n<BSTAR>-.22483E-4</BSTAR>\n"
    "<MEAN_MOTION_DOT>-1.6E-7</MEAN_MOTION_DOT>\n<MEAN_MOTION_DDOT>0</MEAN_MOTION_DDOT>\n</tleParameters>\n"
    "</data>\n</segment>\n</body>\n</omm>\n</ndm>\n";

TEST(HostileOmm, SplitTextIsReadWhole)
{
    struct Case {
        const char* What;
        std::string Text;
    };
    const Case cases[] = {
        {"comment", Replace(OmmSet, "10.84869164", "10.8<!-- x -->4869164")},
        {"CDATA", Replace(OmmSet, "10.84869164", "10.8<![CDATA[4869]]>164")},
        {"processing instruction", Replace(OmmSet, "10.84869164", "10.84<?pi x?>869164")},
        {"units as the standard spells them", Replace(OmmSet, "<MEAN_MOTION>", "<MEAN_MOTION units=\"rev/day\">")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const auto set = elements::ReadElementSets(c.Text, "in.xml", {}).Sets.at(0);
        EXPECT_EQ(set.MeanMotion, 10.84869164);
    }
}

TEST(HostileOmm, ChildrenDuplicatesSecondRootsJunkUnitsAndHugeValues)
{
    // The repeated element goes on a line of its own below the first, which is why the expected
    // line is one more than the line of the original.
    const std::string twice = Replace(OmmSet, "<INCLINATION>34.2443</INCLINATION>\n",
                                      "<INCLINATION>34.2443</INCLINATION>\n<INCLINATION>1.0</INCLINATION>\n");
    const std::string nameTwice =
        Replace(OmmSet, "</OBJECT_NAME>\n", "</OBJECT_NAME>\n<OBJECT_NAME>OTHER</OBJECT_NAME>\n");
    // The second copy starts at <ndm> and leaves out the XML declaration, which is not allowed in
    // the middle of a document and would be a different fault.
    const std::string secondDocument = OmmSet + OmmSet.substr(OmmSet.find("<ndm>"));
    const std::vector<Hostile> cases = {
        {"child element", Replace(OmmSet, "10.84869164", "10.8<b>4</b>"), LineOf(OmmSet, "<MEAN_MOTION>"),
         "MEAN_MOTION", "holds an element <b>"},
        {"field twice", twice, LineOf(OmmSet, "<INCLINATION>") + 1, "INCLINATION", "given twice"},
        {"name twice", nameTwice, LineOf(OmmSet, "<OBJECT_NAME>") + 1, "OBJECT_NAME", "given twice"},
        {"second <ndm>", secondDocument, LineOf(OmmSet, "</ndm>") + 1, "XML", "second root"},
        {"junk after the root", OmmSet + "trailing junk\n", LineOf(OmmSet, "</ndm>") + 1, "XML", "after the root"},
        {"element after the root", OmmSet + "<x/>\n", LineOf(OmmSet, "</ndm>") + 1, "XML", "second root"},
        {"units not the field's", Replace(OmmSet, "<MEAN_MOTION>", "<MEAN_MOTION units=\"rad/s\">"),
         LineOf(OmmSet, "<MEAN_MOTION>"), "MEAN_MOTION", "rev/day"},
        {"units on a number without unit", Replace(OmmSet, "<ECCENTRICITY>", "<ECCENTRICITY units=\"deg\">"),
         LineOf(OmmSet, "<ECCENTRICITY>"), "ECCENTRICITY", "without unit"},
        {"mean motion 1e100", Replace(OmmSet, "10.84869164", "1e100"), LineOf(OmmSet, "<segment>"), "mean motion",
         "below 100"},
        {"BSTAR infinite", Replace(OmmSet, "-.22483E-4", "1e999"), LineOf(OmmSet, "<BSTAR>"), "BSTAR"},
        {"BSTAR nan", Replace(OmmSet, "-.22483E-4", "nan"), LineOf(OmmSet, "<BSTAR>"), "BSTAR"},
        {"blank inside a number", Replace(OmmSet, "34.2443", "34. 2443"), LineOf(OmmSet, "<INCLINATION>"),
         "INCLINATION"},
        {"cut", OmmSet.substr(0, OmmSet.find("<tleParameters>")), LineOf(OmmSet, "<tleParameters>") - 1, "XML"},
        {"epoch year 0", Replace(OmmSet, "2020-10-13T", "0000-10-13T"), LineOf(OmmSet, "<EPOCH>"), "EPOCH"},
        // The tree would cost 64 bytes a node: 16 MB of "<a/>" took 1.1 GB.
        {"elements without end", "<ndm>\n" + Repeated("<a/>", 4'000'001) + "</ndm>\n", 2, "XML",
         "more than 4000000 elements"},
    };
    ExpectRefused(cases);
}

TEST(HostileMonthly, YearsOutsideOneToNineThousandNineHundredNinetyNine)
{
    // A real file serves as the base, so the replaced texts must match its spacing exactly.
    const std::string text = ReadFile(std::string(MOONKEPLER_TEST_DATA) + "/2024.mon");
    // Both lines are taken from the unaltered text. The replacements of the years stay within
    // their line, so the numbers hold for the altered texts too.
    const int heading = LineOf(text, "Month:  January  2024");
    const int epochYear = LineOf(text, "Epoch-Year");
    std::vector<Hostile> cases;
    // Values on both sides of the range 1 to 9999: 0 and 10000 are the nearest ones outside it,
    // and the others are negative or have five digits.
    for (const char* year : {"-5000", "0", "10000", "40000", "99999"})
        cases.push_back({std::string("heading year ") + year,
                         Replace(text, "Month:  January  2024", std::string("Month:  January  ") + year), heading,
                         "Month", "outside 1..9999"});
    for (const char* year : {"-5000", "0", "40000"})
        cases.push_back({std::string("epoch year ") + year,
                         Replace(text, "Epoch-Year         :       2023",
                                 std::string("Epoch-Year         :       ") + year),
                         epochYear, "Epoch-Year", "outside 1..9999"});
    const std::string huge = "1" + std::string(100, '0');
    // Out of range rather than unreadable, so it is reported on the block's heading; the blank
    // inside a number below is reported on its own row.
    cases.push_back({"mean motion 1e100", Replace(text, "0.036600996000", huge), heading, "mean motion", "below 100"});
    cases.push_back({"blank inside a number", Replace(text, "28.2771", "28.2 771"), LineOf(text, "Inclination"),
                     "Inclination"});
    // The extra row pushes "Rev. Nr." down by one and takes its line. The reader expects "Rev.
    // Nr." there, so line and field are those of the unaltered text. The row ends in CR LF like
    // the rest of the file.
    cases.push_back({"row repeated", Replace(text, "Rev. Nr.", "Epoch-Day          :       354.2\r\nRev. Nr."),
                     LineOf(text, "Rev. Nr."), "Rev. Nr."});
    cases.push_back({"eccentricity nan", Replace(text, "0.0580", "nan"), LineOf(text, "Excentricity"),
                     "Excentricity"});
    ExpectRefused(cases);
}
}  // namespace
