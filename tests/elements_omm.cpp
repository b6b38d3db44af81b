// CCSDS OMM in XML: the catalogue form (one <omm> per set), the one-message
// form (one <segment> per set), refused frames, time systems and theories,
// malformed XML, escaping and the epoch to the microsecond.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "elements/ElementSetText.h"

namespace {

using sgp4::ElementSet;

// Builds one segment whose default arguments give a set the reader accepts, so a test can spoil a
// single property by overriding one argument. The name goes in unescaped, so callers must pass XML
// entities themselves. The line breaks are part of the contract: center, frame, time system and
// theory each end up on a line of their own, and the tests below assert those line numbers. Moving
// a break shifts them all.
std::string Segment(const std::string& name, const std::string& theory = "SGP4", const std::string& frame = "TEME",
                    const std::string& timeSystem = "UTC", const std::string& center = "EARTH")
{
    return "<segment><metadata><OBJECT_NAME>" + name +
           "</OBJECT_NAME><OBJECT_ID>1958-002B</OBJECT_ID><CENTER_NAME>" + center + "</CENTER_NAME>\n<REF_FRAME>" +
           frame + "</REF_FRAME>\n<TIME_SYSTEM>" + timeSystem + "</TIME_SYSTEM>\n<MEAN_ELEMENT_THEORY>" + theory +
           "</MEAN_ELEMENT_THEORY></metadata>\n"
           "<data><meanElements><EPOCH>2020-10-13T04:52:48.472320</EPOCH><MEAN_MOTION>10.84869164</MEAN_MOTION>"
           "<ECCENTRICITY>.1845686</ECCENTRICITY><INCLINATION>34.2443</INCLINATION>"
           "<RA_OF_ASC_NODE>225.5254</RA_OF_ASC_NODE><ARG_OF_PERICENTER>162.2516</ARG_OF_PERICENTER>"
           "<MEAN_ANOMALY>205.2356</MEAN_ANOMALY></meanElements>\n<tleParameters><EPHEMERIS_TYPE>0</EPHEMERIS_TYPE>"
           "<CLASSIFICATION_TYPE>U</CLASSIFICATION_TYPE><NORAD_CAT_ID>5</NORAD_CAT_ID>"
           "<ELEMENT_SET_NO>999</ELEMENT_SET_NO><REV_AT_EPOCH>21814</REV_AT_EPOCH><BSTAR>-.22483E-4</BSTAR>"
           "<MEAN_MOTION_DOT>-1.6E-7</MEAN_MOTION_DOT><MEAN_MOTION_DDOT>0</MEAN_MOTION_DDOT></tleParameters>"
           "</data></segment>";
}

// Wraps segments in one message. With a single segment the result is exactly seven lines: the omm
// tag on 1, the segment and CENTER_NAME on 2, REF_FRAME on 3, TIME_SYSTEM on 4, the theory on 5,
// the mean elements on 6 and tleParameters on 7. Every expected line in this file is one of these
// plus whatever text precedes the message.
std::string Omm(const std::string& segments)
{
    return "<omm id=\"CCSDS_OMM_VERS\" version=\"2.0\">\n<header><CREATION_DATE/><ORIGINATOR/></header><body>" +
           segments + "</body></omm>\n";
}

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST(Omm, CatalogueFormOneMessagePerSet)
{
    const std::string text = Declaration + "<ndm>\n" + Omm(Segment("VANGUARD 1")) + Omm(Segment("VANGUARD 2")) + "</ndm>\n";
    // The name passed here only labels errors and results; the text comes from the string, so no
    // file needs to exist.
    const auto result = elements::ReadElementSets(text, "cat.xml", {});
    ASSERT_EQ(result.Format, elements::TextFormat::Omm);
    // A fatal assertion, because the indexing below would run past the end if a set were lost.
    ASSERT_EQ(result.Sets.size(), 2u);
    const elements::SetRecord& set = result.Sets[0];
    EXPECT_EQ(set.Name, "VANGUARD 1");
    EXPECT_EQ(result.Sets[1].Name, "VANGUARD 2");
    // The OMM spells the launch year in full, while the set keeps the two-line style: 1958-002B
    // loses its century and its hyphen.
    EXPECT_EQ(set.InternationalDesignator, "58002B");
    EXPECT_EQ(set.CatalogNumber, 5);
    EXPECT_EQ(set.EpochYear, 2020);
    // 13 October = day 287 of 2020; 04:52:48.472320 = 17568.47232 s.
    EXPECT_NEAR(set.EpochDay, 287.0 + 17568.47232 / 86400.0, 1e-12);  // day-of-year double: 6e-14 day steps
    // Equality without tolerance holds only if the reader turns the decimal text into the same
    // double the compiler makes of the literal.
    EXPECT_EQ(set.MeanMotion, 10.84869164);
    // The text has no digit before the point, a form the number parser must accept.
    EXPECT_EQ(set.Eccentricity, 0.1845686);
    EXPECT_EQ(set.Inclination, 34.2443);
    EXPECT_EQ(set.RightAscension, 225.5254);
    EXPECT_EQ(set.ArgumentOfPerigee, 162.2516);
    EXPECT_EQ(set.MeanAnomaly, 205.2356);
    EXPECT_EQ(set.ElementSetNumber, 999);
    EXPECT_EQ(set.RevolutionNumber, 21814);
    EXPECT_EQ(set.BStar, -0.22483e-4);
    EXPECT_EQ(set.MeanMotionDot, -1.6e-7);
    EXPECT_EQ(set.MeanMotionDdot, 0.0);
    EXPECT_EQ(set.SourceLine, 4);  // the line where <segment> opens
    EXPECT_EQ(result.Sets[1].SourceLine, 11);
}

TEST(Omm, OneMessageWithSegmentsAndABareOmmRoot)
{
    const auto result =
        elements::ReadElementSets("# fitted sets\n" + Omm(Segment("A") + "\n" + Segment("MOON 2025-01-06 +7d")), "seg.xml", {});
    ASSERT_EQ(result.Sets.size(), 2u);
    EXPECT_EQ(result.Sets[0].SourceLine, 3);
    // The span is derived from the name alone: the trailing "+7d" after a date gives 7 days. The
    // assertion is fatal because the optional is dereferenced next.
    ASSERT_TRUE(result.Sets[1].Span.has_value());
    EXPECT_EQ(result.Sets[1].Span->Days, 7);
}

TEST(Omm, RefusesOtherTheoriesFramesAndTimeSystems)
{
    struct Case {
        std::string Segment;
        const char* Field;
        int Line;
    };
    // Each case changes one argument of an otherwise valid segment. The lines are the positions
    // inside the message plus 2 for the declaration and the ndm tag, so REF_FRAME, third in the
    // message, is expected on 5.
    const Case cases[] = {
        {Segment("X", "SGP4-XP"), "MEAN_ELEMENT_THEORY", 7},
        {Segment("X", "DSST"), "MEAN_ELEMENT_THEORY", 7},
        {Segment("X", "SGP4", "GCRF"), "REF_FRAME", 5},
        {Segment("X", "SGP4", "TEME", "TAI"), "TIME_SYSTEM", 6},
        {Segment("X", "SGP4", "TEME", "UTC", "MOON"), "CENTER_NAME", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        try {
            elements::ReadElementSets(Declaration + "<ndm>\n" + Omm(c.Segment) + "</ndm>\n", "bad.xml", {});
            // Reached only when the reader returns normally; an exception of another type leaves
            // the loop and is reported by the test framework.
            ADD_FAILURE() << "no error";
        } catch (const elements::ElementSetError& error) {
            EXPECT_EQ(error.Field(), c.Field);
            EXPECT_EQ(error.Line(), c.Line);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test, as in "bad.xml:5: REF_FRAME: '". The wording after the opening quote stays
            // free.
            EXPECT_EQ(std::string(error.what()).rfind("bad.xml:" + std::to_string(c.Line) + ": " + c.Field + ": '", 0), 0u)
                << error.what();
        }
    }
}

TEST(Omm, MalformedAndIncompleteDocuments)
{
    struct Case {
        std::string Text;
        const char* Field;
        int Line;
    };
    std::string noBstar = Omm(Segment("X"));
    // Cuts the whole element, closing tag included, which is where the 8 characters come from. No
    // newline is removed, so later lines keep their numbers.
    noBstar.replace(noBstar.find("<BSTAR>"), noBstar.find("</BSTAR>") + 8 - noBstar.find("<BSTAR>"), "");
    std::string badNumber = Omm(Segment("X"));
    badNumber.replace(badNumber.find("34.2443"), 7, "34,2443");
    std::string badEpoch = Omm(Segment("X"));
    // Well formed but impossible, since February 2020 has 29 days; the reader has to check the
    // calendar and not just the pattern.
    badEpoch.replace(badEpoch.find("2020-10-13"), 10, "2020-02-30");
    std::string badEccentricity = Omm(Segment("X"));
    badEccentricity.replace(badEccentricity.find(".1845686"), 8, "1.2");
    const Case cases[] = {
        {"<ndm>\n<omm>\n<body>\n</omm>\n", "XML", 4},
        {"<ndm>\n</ndm>\n", "omm", 1},
        {"<other/>\n", "XML", 1},
        {noBstar, "BSTAR", 7},  // the line of <tleParameters>
        {badNumber, "INCLINATION", 6},
        {badEpoch, "EPOCH", 6},
        {badEccentricity, "eccentricity", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            elements::ReadElementSets(c.Text, "bad.xml", {});
            ADD_FAILURE() << "no error";
        } catch (const elements::ElementSetError& error) {
            EXPECT_EQ(error.Field(), c.Field) << error.what();
            EXPECT_EQ(error.Line(), c.Line) << error.what();
        }
    }
}

TEST(Omm, WriterEscapesAndKeepsTheMicroseconds)
{
    // Copied out of the temporary result, so the set stays valid after this statement and can be
    // altered below.
    ElementSet set = elements::ReadElementSets(Omm(Segment("A &amp; B &lt;C&gt;")), "a.xml", {}).Sets[0];
    ASSERT_EQ(set.Name, "A & B <C>");
    const std::string text = elements::WriteOmm({set, set});
    EXPECT_NE(text.find("<OBJECT_NAME>A &amp; B &lt;C&gt;</OBJECT_NAME>"), std::string::npos) << text;
    EXPECT_NE(text.find("<EPOCH>2020-10-13T04:52:48.472320</EPOCH>"), std::string::npos) << text;
    EXPECT_NE(text.find("<OBJECT_ID>1958-002B</OBJECT_ID>"), std::string::npos) << text;
    EXPECT_NE(text.find("<MEAN_ELEMENT_THEORY>SGP4</MEAN_ELEMENT_THEORY>"), std::string::npos) << text;
    const auto back = elements::ReadElementSets(text, "w.xml", {});
    ASSERT_EQ(back.Sets.size(), 2u);
    EXPECT_EQ(back.Sets[1].Name, "A & B <C>");
    // Half a microsecond is about 5.8e-12 day; the extra 1e-13 covers the steps of a double near
    // 287, about 5.7e-14 each.
    EXPECT_NEAR(back.Sets[1].EpochDay, set.EpochDay, 0.5e-6 / 86400.0 + 1e-13);  // microseconds printed
    EXPECT_EQ(back.Sets[1].BStar, set.BStar);
    // No designator: OBJECT_ID UNKNOWN, read back as none.
    set.InternationalDesignator.clear();
    const std::string unknown = elements::WriteOmm({set});
    EXPECT_NE(unknown.find("<OBJECT_ID>UNKNOWN</OBJECT_ID>"), std::string::npos);
    EXPECT_EQ(elements::ReadElementSets(unknown, "u.xml", {}).Sets[0].InternationalDesignator, "");
    // The header's CREATION_DATE, which the message must carry: the given
    // instant, SOURCE_DATE_EPOCH for a reproducible output, or now.
    EXPECT_NE(elements::WriteOmm({set}, "2025-01-02T03:04:05").find("<CREATION_DATE>2025-01-02T03:04:05</CREATION_DATE>"),
              std::string::npos);
    // 86401 seconds is one day and one second after the start of 1970, which gives the date
    // expected below.
    ASSERT_EQ(setenv("SOURCE_DATE_EPOCH", "86401", 1), 0);
    EXPECT_NE(elements::WriteOmm({set}).find("<CREATION_DATE>1970-01-02T00:00:01</CREATION_DATE>"), std::string::npos);
    // Must come before the next call, which would otherwise return the fixed instant instead of
    // the clock's.
    unsetenv("SOURCE_DATE_EPOCH");
    const std::string now = elements::OmmCreationDate();
    // Nineteen characters are YYYY-MM-DDTHH:MM:SS, with neither fraction nor zone letter.
    ASSERT_EQ(now.size(), 19u) << now;
    EXPECT_EQ(now.substr(0, 2), "20");
}

TEST(Omm, DayOfYearEpochForm)
{
    std::string text = Omm(Segment("X"));
    // The same date counted from 1 January: 274 days to the end of September in a leap year, plus
    // 13, is 287.
    text.replace(text.find("2020-10-13T"), 11, "2020-287T");
    const ElementSet set = elements::ReadElementSets(text, "doy.xml", {}).Sets[0];
    EXPECT_NEAR(set.EpochDay, 287.0 + 17568.47232 / 86400.0, 1e-12);
}

}  // namespace
