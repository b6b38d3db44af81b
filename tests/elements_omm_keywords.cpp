// The keyword forms of OMM (JSON, CSV, KVN): what the catalogues serve is
// read, what we write reads back to the same doubles, and faults are named
// by file, line and keyword.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "elements/ElementSetText.h"

namespace {

using sgp4::ElementSet;
using elements::TextFormat;

// A catalogue's JSON: numbers as numbers, compact, one object a set.
const std::string CatalogueJson =
    R"([{"OBJECT_NAME":"VANGUARD 1","OBJECT_ID":"1958-002B","EPOCH":"2020-10-13T04:52:48.472320",)"
    R"("MEAN_MOTION":10.84869164,"ECCENTRICITY":0.1845686,"INCLINATION":34.2443,"RA_OF_ASC_NODE":225.5254,)"
    R"("ARG_OF_PERICENTER":162.2516,"MEAN_ANOMALY":205.2356,"EPHEMERIS_TYPE":0,"CLASSIFICATION_TYPE":"U",)"
    R"("NORAD_CAT_ID":5,"ELEMENT_SET_NO":999,"REV_AT_EPOCH":21814,"BSTAR":-2.2483e-5,"MEAN_MOTION_DOT":-1.6e-7,)"
    R"("MEAN_MOTION_DDOT":0}])"
    "\n";

// Another catalogue's JSON: every value a string, keywords of its own beside.
const std::string StringJson = R"([
  {
    "CCSDS_OMM_VERS": "2.0",
    "OBJECT_NAME": "VANGUARD 1",
    "OBJECT_ID": "1958-002B",
    "CENTER_NAME": "EARTH",
    "REF_FRAME": "TEME",
    "TIME_SYSTEM": "UTC",
    "MEAN_ELEMENT_THEORY": "SGP4",
    "EPOCH": "2020-10-13T04:52:48.472320",
    "MEAN_MOTION": "10.84869164",
    "ECCENTRICITY": ".1845686",
    "INCLINATION": "34.2443",
    "RA_OF_ASC_NODE": "225.5254",
    "ARG_OF_PERICENTER": "162.2516",
    "MEAN_ANOMALY": "205.2356",
    "EPHEMERIS_TYPE": "0",
    "CLASSIFICATION_TYPE": "U",
    "NORAD_CAT_ID": "5",
    "ELEMENT_SET_NO": "999",
    "REV_AT_EPOCH": "21814",
    "BSTAR": "-.22483E-4",
    "MEAN_MOTION_DOT": "-1.6E-7",
    "MEAN_MOTION_DDOT": "0",
    "SEMIMAJOR_AXIS": "8618.744",
    "DECAY_DATE": null
  }
]
)";

// One header row and one set, with CRLF line ends. The 17 columns include no center, frame, time
// system or theory, so reading this text also shows that a set may leave those out. The fault
// cases below count on the 17 and on the set being row 2.
const std::string CatalogueCsv =
    "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,ARG_OF_PERICENTER,MEAN_ANOMALY,"
    "EPHEMERIS_TYPE,CLASSIFICATION_TYPE,NORAD_CAT_ID,ELEMENT_SET_NO,REV_AT_EPOCH,BSTAR,MEAN_MOTION_DOT,"
    "MEAN_MOTION_DDOT\r\n"
    "VANGUARD 1,1958-002B,2020-10-13T04:52:48.472320,10.84869164,.1845686,34.2443,225.5254,162.2516,205.2356,0,U,5,"
    "999,21814,-.22483E-4,-1.6E-7,0\r\n";

// One message of 26 lines; the fault cases refer to them by number, for example MEAN_MOTION on 12,
// REV_AT_EPOCH on 22 and BSTAR on 23. Inserting or removing a line here means renumbering those
// messages. Units in brackets are optional, as the fields without them show, and SEMIMAJOR_AXIS is
// a keyword the set has no use for.
const std::string CatalogueKvn = R"(CCSDS_OMM_VERS      = 2.0
COMMENT  a catalogue's message
CREATION_DATE       = 2020-10-14T00:00:00
ORIGINATOR          = SOMEONE
OBJECT_NAME         = VANGUARD 1
OBJECT_ID           = 1958-002B
CENTER_NAME         = EARTH
REF_FRAME           = TEME
TIME_SYSTEM         = UTC
MEAN_ELEMENT_THEORY = SGP4
EPOCH               = 2020-10-13T04:52:48.472320
MEAN_MOTION         = 10.84869164 [rev/day]
ECCENTRICITY        = .1845686
INCLINATION         = 34.2443 [deg]
RA_OF_ASC_NODE      = 225.5254 [deg]
ARG_OF_PERICENTER   = 162.2516 [deg]
MEAN_ANOMALY        = 205.2356 [deg]
EPHEMERIS_TYPE      = 0
CLASSIFICATION_TYPE = U
NORAD_CAT_ID        = 5
ELEMENT_SET_NO      = 999
REV_AT_EPOCH        = 21814
BSTAR               = -.22483E-4 [1/ER]
MEAN_MOTION_DOT     = -1.6E-7 [rev/day**2]
MEAN_MOTION_DDOT    = 0 [rev/day**3]
SEMIMAJOR_AXIS      = 8618.744 [km]
)";

// Shared by every input form, so that all of them must yield the same numbers. The checks are
// exact although the texts spell values differently: -2.2483e-5 and -.22483E-4 are the same
// decimal and must become the same double. None of the checks is fatal, so one run lists every
// field that differs.
void ExpectVanguard(const ElementSet& set)
{
    EXPECT_EQ(set.Name, "VANGUARD 1");
    EXPECT_EQ(set.InternationalDesignator, "58002B");
    EXPECT_EQ(set.EpochYear, 2020);
    // 04:52:48.472320 is 17568.47232 s, or 0.2033388 of a day. The tolerance of 1e-8 day is just
    // under a millisecond.
    EXPECT_NEAR(set.EpochDay, 287.20333880, 1e-8);
    EXPECT_EQ(set.MeanMotion, 10.84869164);
    EXPECT_EQ(set.Eccentricity, 0.1845686);
    EXPECT_EQ(set.Inclination, 34.2443);
    EXPECT_EQ(set.RightAscension, 225.5254);
    EXPECT_EQ(set.ArgumentOfPerigee, 162.2516);
    EXPECT_EQ(set.MeanAnomaly, 205.2356);
    EXPECT_EQ(set.BStar, -0.22483e-4);
    EXPECT_EQ(set.MeanMotionDot, -1.6e-7);
    EXPECT_EQ(set.MeanMotionDdot, 0.0);
    EXPECT_EQ(set.CatalogNumber, 5);
    EXPECT_EQ(set.ElementSetNumber, 999);
    EXPECT_EQ(set.RevolutionNumber, 21814);
    EXPECT_EQ(set.Classification, 'U');
}

TEST(OmmKeywords, ReadsWhatTheCataloguesServe)
{
    // Besides the plain forms, the table has a comment line ahead of the JSON and a UTF-8 byte
    // order mark ahead of the CSV. Neither may disturb the recognition of the format, and the mark
    // must not stick to the first column's name.
    const struct {
        const char* File;
        std::string Text;
        TextFormat Format;
    } cases[] = {
        {"gp.json", CatalogueJson, TextFormat::OmmJson},
        {"gp-strings.json", "# fetched today\n" + StringJson, TextFormat::OmmJson},
        {"gp.csv", CatalogueCsv, TextFormat::OmmCsv},
        {"gp.kvn", CatalogueKvn, TextFormat::OmmKvn},
        {"gp-bom.csv", "\xEF\xBB\xBF" + CatalogueCsv, TextFormat::OmmCsv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const elements::ReadResult result = elements::ReadElementSets(c.Text, c.File, {});
        EXPECT_EQ(result.Format, c.Format);
        ASSERT_EQ(result.Sets.size(), 1u);
        ExpectVanguard(result.Sets[0]);
        EXPECT_EQ(result.Sets[0].SourceFile, c.File);
    }
}

TEST(OmmKeywords, WrittenInFullPrecisionAndReadBackBitForBit)
{
    ElementSet moon;
    // The name claims a one-day span, which is checked after reading back. Writers refuse a name
    // whose date does not exist, so a changed date must stay a real one.
    moon.Name = "MOON 2025-03-01 +1d";
    moon.CatalogNumber = 99999;
    moon.EpochYear = 2025;
    // Noon on 1 March, day 60 of a common year. A half is exact in binary and falls on a whole
    // microsecond, which is why the epoch can be compared without tolerance.
    moon.EpochDay = 60.5;
    moon.Inclination = 28.123456789012345;
    // The largest double below 360. A writer that dropped digits would print 360 here, and the
    // comparison would fail.
    moon.RightAscension = 359.99999999999994;
    moon.Eccentricity = 0.054900000000000004;
    // Has no finite decimal form, so it survives only if enough digits are printed to identify the
    // double, 17 at the most.
    moon.ArgumentOfPerigee = 1.0 / 3.0;
    moon.MeanAnomaly = 123.45678901234567;
    moon.MeanMotion = 0.036600995077201;
    moon.BStar = -1.2345678901234e-7;
    // Far too small for fixed decimals; it comes back only if an exponent is written.
    moon.MeanMotionDot = 1e-300;
    moon.ElementSetNumber = 12;
    ElementSet named = moon;
    // The quotes need escaping in JSON, and together with the comma they force a quoted cell with
    // doubled quotes in CSV.
    named.Name = "A \"quoted\", named set";
    named.InternationalDesignator = "98067A";
    // The first set has no designator and the second has one, so both the absent and the present
    // value go through every writer.
    const std::vector<ElementSet> sets = {moon, named};

    const struct {
        const char* Kind;
        std::string Text;
        TextFormat Format;
    } forms[] = {
        {"json", elements::WriteOmmJson(sets, false), TextFormat::OmmJson},
        {"json-pretty", elements::WriteOmmJson(sets, true), TextFormat::OmmJson},
        {"csv", elements::WriteOmmCsv(sets), TextFormat::OmmCsv},
        {"kvn", elements::WriteOmmKvn(sets, "2025-01-02T03:04:05"), TextFormat::OmmKvn},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.Kind);
        // The label has no file extension, so the format has to be recognised from the text
        // itself.
        const elements::ReadResult read = elements::ReadElementSets(form.Text, form.Kind, {});
        EXPECT_EQ(read.Format, form.Format);
        ASSERT_EQ(read.Sets.size(), 2u) << form.Text;
        for (std::size_t i = 0; i < 2; ++i) {
            const ElementSet& back = read.Sets[i];
            EXPECT_EQ(back.Name, sets[i].Name);
            EXPECT_EQ(back.InternationalDesignator, sets[i].InternationalDesignator);
            EXPECT_EQ(back.EpochDay, sets[i].EpochDay);
            EXPECT_EQ(back.Inclination, sets[i].Inclination);
            EXPECT_EQ(back.RightAscension, sets[i].RightAscension);
            EXPECT_EQ(back.Eccentricity, sets[i].Eccentricity);
            EXPECT_EQ(back.ArgumentOfPerigee, sets[i].ArgumentOfPerigee);
            EXPECT_EQ(back.MeanAnomaly, sets[i].MeanAnomaly);
            EXPECT_EQ(back.MeanMotion, sets[i].MeanMotion);
            EXPECT_EQ(back.BStar, sets[i].BStar);
            EXPECT_EQ(back.MeanMotionDot, sets[i].MeanMotionDot);
            EXPECT_EQ(back.ElementSetNumber, sets[i].ElementSetNumber);
        }
        // Only the first name claims a span; the second was replaced by one without a date.
        ASSERT_TRUE(read.Sets[0].Span.has_value());
        EXPECT_EQ(read.Sets[0].Span->Days, 1);
    }
    // The catalogues' keyword order, units in KVN.
    EXPECT_EQ(elements::WriteOmmCsv({moon}).substr(0, 43), "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECC");
    EXPECT_NE(elements::WriteOmmKvn({moon}).find("MEAN_MOTION_DOT     = 1e-300 [rev/day**2]\n"), std::string::npos);
    // JSON keeps the full double, so rounding to this format changes nothing; the XML form, in
    // contrast, prints angles to four decimals.
    EXPECT_EQ(elements::RoundToFormat(moon, TextFormat::OmmJson).MeanAnomaly, moon.MeanAnomaly);
    ElementSet bad = moon;
    bad.Eccentricity = 1.5;
    // The writer checks the set first and throws, so no text is produced with an eccentricity of 1
    // or more.
    EXPECT_THROW(elements::WriteOmmCsv({bad}), std::invalid_argument);
}

// Swaps the first occurrence only. If the text to replace is absent, the test is marked failed and
// the input returned unchanged, so a case whose pattern no longer matches its fixture cannot pass
// unnoticed. A fatal assertion is not possible here, as those need a function returning void.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(OmmKeywords, FaultsNamedByLineAndKeyword)
{
    const std::string kvnSecondMessage = CatalogueKvn + "\n" + CatalogueKvn.substr(0, CatalogueKvn.find("MEAN_ANOMALY"));
    const struct {
        const char* What;
        std::string Text;
        std::string Message;  // what() begins with it
    } cases[] = {
        {"json syntax", "[{\"OBJECT_NAME\": \"X\",\n\"EPOCH\": }]", "f:2: JSON: "},
        {"json key twice", Replace(StringJson, "\"BSTAR\": \"-.22483E-4\",", "\"BSTAR\": \"-.22483E-4\",\n\"BSTAR\": \"0\","),
         "f:23: BSTAR: given twice in one set (first on line 22)"},
        {"json key twice, once escaped",
         Replace(CatalogueJson, "\"BSTAR\":-2.2483e-5,", "\"BSTAR\":-2.2483e-5,\n\"BST\\u0041R\":0,"),
         "f:2: BSTAR: given twice in one set (first on line 1)"},
        {"json missing", Replace(CatalogueJson, "\"BSTAR\":-2.2483e-5,", ""), "f:1: BSTAR: missing"},
        {"json name a number", Replace(CatalogueJson, "\"VANGUARD 1\"", "7"), "f:1: OBJECT_NAME: is not a string"},
        {"json frame", Replace(StringJson, "\"TEME\"", "\"GCRF\""),
         "f:7: REF_FRAME: 'GCRF' is not TEME: SGP4 elements are given in TEME"},
        {"json no objects", "[]\n", "f:1: JSON: no element set in the array"},
        {"json not objects", "[1, 2]\n", "f:1: JSON: set 1 is not an object"},
        {"json bool", Replace(CatalogueJson, "\"MEAN_MOTION\":10.84869164", "\"MEAN_MOTION\":true"),
         "f:1: MEAN_MOTION: is neither a string nor a number"},
        {"json huge", Replace(CatalogueJson, "\"MEAN_MOTION\":10.84869164", "\"MEAN_MOTION\":1e999"), "f:1: JSON: "},
        {"csv cells", CatalogueCsv + "X,1958-002B\r\n", "f:3: CSV: 2 cells where the header row has 17"},
        {"csv column twice", Replace(CatalogueCsv, "MEAN_MOTION_DDOT", "BSTAR"), "f:1: BSTAR: column given twice"},
        {"csv quote", Replace(CatalogueCsv, "VANGUARD 1,", "\"VANGUARD 1,"), "f:2: CSV: a quoted cell is not closed"},
        {"csv inner blank", Replace(CatalogueCsv, "-.22483E-4", "-.22 483E-4"), "f:2: BSTAR: '-.22 483E-4' is not a number"},
        {"csv no sets", CatalogueCsv.substr(0, CatalogueCsv.find('\n') + 1), "f:1: CSV: a header row and no set"},
        {"kvn unit", Replace(CatalogueKvn, "[rev/day]", "[rad/s]"), "f:12: MEAN_MOTION: units 'rad/s' are not the field's unit rev/day"},
        {"kvn twice", Replace(CatalogueKvn, "REV_AT_EPOCH        = 21814\n", "REV_AT_EPOCH = 1\nREV_AT_EPOCH = 2\n"),
         "f:23: REV_AT_EPOCH: given twice in one set (first on line 22)"},
        {"kvn no equals", Replace(CatalogueKvn, "ECCENTRICITY        =", "ECCENTRICITY"), "f:13: KVN: not a line KEY = value"},
        {"kvn second message incomplete", kvnSecondMessage, "f:28: MEAN_ANOMALY: missing"},
        {"kvn theory", Replace(CatalogueKvn, "= SGP4\n", "= SGP4-XP\n"), "f:10: MEAN_ELEMENT_THEORY: 'SGP4-XP' is not SGP4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        try {
            // All cases share the name "f", which the expected messages begin with and which gives
            // no hint of the format.
            elements::ReadElementSets(c.Text, "f", {});
            ADD_FAILURE() << "read without error";
        } catch (const elements::ElementSetError& error) {
            // Compares only as many characters as the expected text has; substr stops at the end
            // if the real message is shorter, and the comparison then fails normally.
            EXPECT_EQ(std::string(error.what()).substr(0, c.Message.size()), c.Message) << error.what();
        }
    }
}

// A catalogue's whole JSON (tens of thousands of objects) is read in time
// linear in its size: 50,000 sets here take about a second; a reader that
// counted lines from the start for each key took over a minute for 8,000.
// Read in a child that an alarm ends, so that a slow reader fails the test
// instead of holding it.
TEST(OmmKeywords, ReadsALargeCatalogueInLinearTime)
{
    // Takes what lies between the brackets. With the closing bracket at index n, the object fills
    // positions 1 to n - 1, which is a length of n - 1.
    const std::string object = CatalogueJson.substr(1, CatalogueJson.rfind(']') - 1);
    std::string catalogue = "[";
    // Every object gets its own line, so the line number grows with the catalogue and a reader
    // that recounts from the start pays for it at each key.
    for (int k = 0; k < 50000; ++k) catalogue += (k == 0 ? "\n" : ",\n") + object;
    catalogue += "\n]\n";
    // The child receives its own copy of the catalogue built above, so nothing has to be passed to
    // it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // After 60 seconds SIGALRM ends the child by its default action, which the parent sees as
        // death by signal.
        alarm(60);
        const elements::ReadResult read = elements::ReadElementSets(catalogue, "f", {});
        // The verdict travels in the exit status, as the child's memory is not visible to the
        // parent. _exit also skips exit handlers and buffered output inherited from the parent,
        // and keeps the child from carrying on with the remaining tests.
        _exit(read.Sets.size() == 50000 && read.Sets.back().CatalogNumber == 5 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first. The text
    // tells the two failures apart: a signal, such as the alarm, or a finished read with the wrong
    // sets.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : "wrong sets");
}

}  // namespace
