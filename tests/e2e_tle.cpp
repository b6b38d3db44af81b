// moonkepler-tle run as a process: the published verification run through
// `propagate`, the checks of monthly and fitted sets, bad command lines, bad
// input and output that cannot be written.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "plot/ErrorPlot.h"
#include "tests/ProcessRunner.h"
#include "tests/Screenshot.h"
#include "tests/VerificationRun.h"

namespace {

const std::string TleExecutable = MOONKEPLER_TLE_EXE;
const std::string MoonkeplerExecutable = MOONKEPLER_EXE;
const std::string VerificationInput = std::string(SGP4_VERIFICATION_DIR) + "/SGP4-VER.TLE";
const std::string VerificationOutput = std::string(SGP4_VERIFICATION_DIR) + "/tcppver.out";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator)) fields.push_back(field);
    return fields;
}

class TleCommand : public ::testing::Test {
protected:
    ProcessResult Run(const std::vector<std::string>& arguments, const ProcessOptions& options = {})
    {
        return RunProcess(TleExecutable, arguments, "", directory_.Path(), options);
    }
    std::string File(const std::string& name) const { return directory_.File(name); }

    const std::string& Directory() const { return directory_.Path(); }

    // A year's element file written by moonkepler in the test's directory.
    std::string MonthlyElements(const std::string& year)
    {
        const ProcessResult result = RunProcess(MoonkeplerExecutable, {}, year + "\n", directory_.Path());
        EXPECT_EQ(result.ExitStatus, 0) << result.Errors;
        return File(year + ".mon");
    }

private:
    TemporaryDirectory directory_;
};

// Every line of the published verification run: minutes, TEME position and
// velocity within 2e-7, each object with as many lines, and each object that
// stops early stopped at the same minute with the same error code, named on
// standard error.
TEST_F(TleCommand, PropagateReproducesThePublishedVerificationRun)
{
    ASSERT_TRUE(FileExists(VerificationInput)) << VerificationInput << " (Debian's python3-sgp4)";
    const ProcessResult result = Run({"propagate", "--ignore-checksums", VerificationInput});
    EXPECT_EQ(result.ExitStatus, 3) << result.Errors;
    const VerificationComparison comparison = CompareVerificationRuns(
        ReadVerificationRun(VerificationOutput), ParseVerificationRun(result.Output, "propagate's output"), 2e-7);
    for (const std::string& fault : comparison.Faults) ADD_FAILURE() << fault;
    RecordProperty("max_position_deviation_km", std::to_string(comparison.MaxPositionDeviation));

    // One line per stop: "FILE:LINE: set N stops at minute M: error C, meaning".
    std::vector<std::string> stops;
    for (const std::string& line : Lines(result.Errors)) {
        if (line.find(" stops at minute ") != std::string::npos) stops.push_back(line);
    }
    const std::vector<VerificationStop>& expected = PublishedVerificationStops();
    ASSERT_EQ(stops.size(), expected.size()) << result.Errors;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        SCOPED_TRACE(stops[i]);
        const std::size_t at = stops[i].find(" stops at minute ");
        EXPECT_NE(stops[i].rfind("set " + std::to_string(expected[i].CatalogNumber), at), std::string::npos);
        EXPECT_NEAR(std::atof(stops[i].c_str() + at + 17), expected[i].Minutes, 1e-8);
        const std::size_t code = stops[i].find(": error ", at);
        ASSERT_NE(code, std::string::npos);
        EXPECT_EQ(std::atoi(stops[i].c_str() + code + 8), expected[i].Code);
    }
}

TEST_F(TleCommand, WithoutIgnoringChecksumsTheVerificationFileIsRefused)
{
    const ProcessResult result = Run({"propagate", VerificationInput});
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Output, "");
    EXPECT_NE(result.Errors.find(VerificationInput + ":"), std::string::npos) << result.Errors;
    EXPECT_NE(result.Errors.find("checksum"), std::string::npos) << result.Errors;
    EXPECT_EQ(Lines(result.Errors).size(), 1u) << result.Errors;
}

// A minute window from the command line: its steps, the last one cut at the stop.
TEST_F(TleCommand, PropagateStepsOverAGivenWindow)
{
    WriteFile(File("iss.tle"),
              "ISS (ZARYA)\n"
              "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927\n"
              "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537\n");
    const ProcessResult result = Run({"propagate", "--from", "-10", "--to", "25", "--step", "10", File("iss.tle")});
    ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
    const std::vector<VerificationObject> objects = ParseVerificationRun(result.Output, "output");
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].CatalogNumber, 25544);
    std::vector<double> minutes;
    for (const VerificationLine& line : objects[0].Lines) minutes.push_back(line.Minutes);
    EXPECT_EQ(minutes, (std::vector<double>{-10, 0, 10, 20, 25}));
    // A low orbit: about 6,700 km from the centre, 7.7 km/s.
    for (const VerificationLine& line : objects[0].Lines) {
        EXPECT_NEAR(std::hypot(line.Position[0], line.Position[1], line.Position[2]), 6720.0, 60.0);
        EXPECT_NEAR(std::hypot(line.Velocity[0], line.Velocity[1], line.Velocity[2]), 7.70, 0.05);
    }
}

TEST_F(TleCommand, CheckOfMonthlyElementsPrintsOneRowPerMonth)
{
    const std::string mon = MonthlyElements("2025");
    const ProcessResult result = Run({"check", "--table", File("all.csv"), mon});
    ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
    const std::vector<std::string> lines = Lines(result.Output);
    ASSERT_EQ(lines.size(), 13u) << result.Output;
    EXPECT_EQ(lines[0], "set\tepoch_utc\tfrom_utc\tto_utc\tmax_error_deg\trms_error_deg\tmax_at_utc"
                        "\trange_max_error_km\trange_rate_max_error_m_s\tmoon");
    static const char* const Months[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};
    std::size_t samples = 0;
    for (int m = 0; m < 12; ++m) {
        SCOPED_TRACE(lines[m + 1]);
        const std::vector<std::string> fields = Split(lines[m + 1], '\t');
        ASSERT_EQ(fields.size(), 10u);
        EXPECT_EQ(fields[9], "elp");
        // Each block is checked over its calendar month, hourly.
        EXPECT_EQ(fields[2], std::string("2025-") + Months[m] + "-01T00:00:00");
        EXPECT_EQ(fields[3].substr(8), "01T00:00:00");
        // Monthly two-body sets typed into SGP4/SDP4 miss by degrees.
        const double maximum = std::atof(fields[4].c_str());
        EXPECT_GT(maximum, 2.0);
        EXPECT_LT(maximum, 25.0);
        EXPECT_LE(std::atof(fields[5].c_str()), maximum);
    }
    const std::vector<std::string> table = Lines(ReadFile(File("all.csv")));
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table[0], "set,utc,error_deg,ra_error_deg,dec_error_deg,distance_error_km,range_rate_error_m_s,moon");
    samples = table.size() - 1;
    // 365 days and 12 month ends, hourly.
    EXPECT_EQ(samples, 365u * 24u + 12u);
}

// Fitted sets: their names give the span that check then takes; a fitted
// month points far better than the monthly two-body set.
TEST_F(TleCommand, FitWritesSetsThatCheckMeasuresOverTheirSpan)
{
    const ProcessResult fit = Run({"fit", "--span", "7", "2025", "3"});
    ASSERT_EQ(fit.ExitStatus, 0) << fit.Errors;
    WriteFile(File("march.tle"), fit.Output);
    const std::vector<std::string> tle = Lines(fit.Output);
    ASSERT_EQ(tle.size(), 5u * 3u);  // 7, 7, 7, 7 and 3 days
    EXPECT_EQ(tle[0], "MOON 2025-03-01 +7d");
    EXPECT_EQ(tle[12], "MOON 2025-03-29 +3d");
    EXPECT_EQ(tle[1].substr(0, 7), "1 99999");

    const ProcessResult check = Run({"check", File("march.tle")});
    ASSERT_EQ(check.ExitStatus, 0) << check.Errors;
    const std::vector<std::string> rows = Lines(check.Output);
    ASSERT_EQ(rows.size(), 6u);
    const std::vector<std::string> fitRows = Lines(fit.Errors);
    ASSERT_EQ(fitRows.size(), 7u) << fit.Errors;  // the table, then what was fitted
    EXPECT_EQ(fitRows[6].rfind("fitted on direction, geocentric: 5 sets, worst direction ", 0), 0u) << fitRows[6];
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // check measures the printed set over the same span and gets the fit's figures.
        EXPECT_EQ(rows[i], fitRows[i]);
        EXPECT_LT(std::atof(Split(rows[i], '\t')[4].c_str()), 0.03);
    }
    EXPECT_EQ(Split(rows[1], '\t')[2], "2025-03-01T00:00:00");
    EXPECT_EQ(Split(rows[5], '\t')[3], "2025-04-01T00:00:00");
}

TEST_F(TleCommand, FitOfATwoDigitYearFormatOutsideItsCenturyNamesOmm)
{
    for (const char* year : {"1956", "2057"}) {
        SCOPED_TRACE(year);
        const ProcessResult result = Run({"fit", year, "1"});
        EXPECT_EQ(result.ExitStatus, 2);
        EXPECT_EQ(result.Output, "");
        EXPECT_NE(result.Errors.find("--format omm"), std::string::npos) << result.Errors;
        EXPECT_EQ(Lines(result.Errors).size(), 1u) << result.Errors;
    }
    const ProcessResult omm = Run({"fit", "--span", "31", "--format", "omm", "2057", "1"});
    ASSERT_EQ(omm.ExitStatus, 0) << omm.Errors;
    EXPECT_NE(omm.Output.find("2057-01-16T12:00:00"), std::string::npos) << omm.Output;
}

TEST_F(TleCommand, BadCommandLinesAreNamedAndGiveStatus2)
{
    WriteFile(File("one.tle"),
              "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927\n"
              "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537\n");
    struct Case {
        std::vector<std::string> Arguments;
        const char* Named;
    };
    const Case cases[] = {
        {{}, "no subcommand"},
        {{"orbit"}, "'orbit'"},
        {{"propagate"}, "no element-set file"},
        {{"propagate", "--from", "0", File("one.tle")}, "--from, --to and --step"},
        {{"propagate", "--from", "0", "--to", "10", "--step", "0", File("one.tle")}, "--step"},
        {{"propagate", "--from", "10", "--to", "0", "--step", "1", File("one.tle")}, "--to"},
        {{"propagate", "--from", "0", "--to", "1e9", "--step", "1", File("one.tle")}, "'1e9'"},
        {{"propagate", "--from", "0", "--to", "1000000000", "--step", "0.001", File("one.tle")}, "--step"},
        {{"propagate", "--table", "x.csv", File("one.tle")}, "--table does not apply"},
        {{"check", "--from", "2025-02-30", File("one.tle")}, "'2025-02-30'"},
        {{"check", "--step", "-5", File("one.tle")}, "--step"},
        {{"check", "--bogus", File("one.tle")}, "'--bogus'"},
        {{"fit"}, "no year"},
        {{"fit", "20x5"}, "'20x5'"},
        {{"fit", "2025", "13"}, "'13'"},
        {{"fit", "2025", "1", "2"}, "too many"},
        {{"fit", "--span", "32", "2025"}, "'32'"},
        {{"fit", "--span", "0", "2025"}, "'0'"},
        {{"fit", "--format", "xml", "2025"}, "'xml'"},
        {{"fit", "--number", "100000", "2025"}, "'100000'"},
        {{"fit", "--ignore-checksums", "2025"}, "--ignore-checksums does not apply"},
        {{"fit", "2025", "--table"}, "--table needs a value"},
        {{"fit", "--threads", "0", "2025"}, "'0'"},
        {{"fit", "--least-squares=1", "2025"}, "takes no value"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.Arguments) shown += a + " ";
        SCOPED_TRACE(shown);
        const ProcessResult result = Run(c.Arguments);
        EXPECT_EQ(result.ExitStatus, 2);
        EXPECT_EQ(result.Output, "");
        EXPECT_EQ(result.Errors.rfind("moonkepler-tle: ", 0), 0u) << result.Errors;
        EXPECT_NE(Lines(result.Errors)[0].find(c.Named), std::string::npos) << result.Errors;
        EXPECT_NE(result.Errors.find("usage: moonkepler-tle"), std::string::npos);
    }
}

TEST_F(TleCommand, HelpAndVersionGoToStandardOutput)
{
    const ProcessResult help = Run({"--help"});
    EXPECT_EQ(help.ExitStatus, 0);
    EXPECT_EQ(help.Output.rfind("usage: moonkepler-tle propagate", 0), 0u);
    const ProcessResult version = Run({"--version"});
    EXPECT_EQ(version.ExitStatus, 0);
    EXPECT_EQ(version.Output, "moonkepler-tle 1.0\n");
}

// Bad sets: one line naming the file, the line and the field, status 2, and
// nothing on standard output or in an output file.
TEST_F(TleCommand, BadInputIsNamedAndNothingIsWritten)
{
    const std::string line1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
    const std::string line2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";
    struct Case {
        std::string Text;
        std::string Line;
        const char* Field;
    };
    std::string badChecksum = line2;
    badChecksum[68] = '8';
    // A letter in the inclination, with the checksum made to tally again.
    std::string notANumber = line2;
    notANumber[9] = 'x';
    int sum = 0;
    for (int i = 0; i < 68; ++i) sum += notANumber[i] >= '0' && notANumber[i] <= '9' ? notANumber[i] - '0' : notANumber[i] == '-';
    notANumber[68] = static_cast<char>('0' + sum % 10);
    const Case cases[] = {
        {line1 + "\n" + badChecksum + "\n", ":2:", "checksum"},
        {line1 + "\n" + notANumber + "\n", ":2:", "inclination"},
        {line1 + "\n" + line2.substr(0, 60) + "\n", ":2:", "60 characters"},
        {"ISS\n" + line1 + "\n", ":", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        WriteFile(File("bad.tle"), c.Text);
        for (const char* subcommand : {"propagate", "check"}) {
            std::vector<std::string> arguments = {subcommand, File("bad.tle")};
            if (std::string(subcommand) == "check") arguments = {"check", "--table", File("t.csv"), File("bad.tle")};
            const ProcessResult result = Run(arguments);
            EXPECT_EQ(result.ExitStatus, 2);
            EXPECT_EQ(result.Output, "");
            EXPECT_FALSE(FileExists(File("t.csv")));
            ASSERT_EQ(Lines(result.Errors).size(), 1u) << result.Errors;
            EXPECT_NE(result.Errors.find(File("bad.tle") + c.Line), std::string::npos) << result.Errors;
            EXPECT_NE(result.Errors.find(c.Field), std::string::npos) << result.Errors;
        }
    }
    const ProcessResult missing = Run({"check", File("none.tle")});
    EXPECT_EQ(missing.ExitStatus, 2);
    EXPECT_NE(missing.Errors.find(File("none.tle")), std::string::npos) << missing.Errors;
}

// An output file is written whole or not at all, and a failure is never
// reported as success: a table path that is a directory, and standard output
// on a full device.
TEST_F(TleCommand, OutputThatCannotBeWrittenIsReported)
{
    WriteFile(File("iss.tle"),
              "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927\n"
              "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537\n");
    ASSERT_EQ(mkdir(File("table.csv").c_str(), 0755), 0);
    const ProcessResult directory = Run({"check", "--table", File("table.csv"), File("iss.tle")});
    EXPECT_EQ(directory.ExitStatus, 1);
    EXPECT_NE(directory.Errors.find("cannot write " + File("table.csv")), std::string::npos) << directory.Errors;

    // The file beside the target that would have replaced it is gone too.
    const ProcessResult plot = Run({"check", "--plot", File("missing/errors.svg"), File("iss.tle")});
    EXPECT_EQ(plot.ExitStatus, 1);
    EXPECT_FALSE(FileExists(File("missing")));

    ProcessOptions full;
    full.OutputPath = "/dev/full";
    const ProcessResult output = Run({"propagate", File("iss.tle")}, full);
    EXPECT_EQ(output.ExitStatus, 1);
    EXPECT_NE(output.Errors.find("cannot write standard output"), std::string::npos) << output.Errors;
}

// An output name that is a link keeps being one: a link to a file gets the
// file replaced, a link to a device (a null device of the test's own, never
// the machine's /dev/null; making it needs root) is written through, and
// neither link is replaced by a file.
TEST_F(TleCommand, OutputThroughLinksKeepsTheLinks)
{
    WriteFile(File("iss.tle"),
              "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927\n"
              "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537\n");
    WriteFile(File("real.csv"), "old\n");
    ASSERT_EQ(symlink(File("real.csv").c_str(), File("table.csv").c_str()), 0);
    if (mknod(File("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod needs root";
    ASSERT_EQ(symlink(File("null").c_str(), File("discard.svg").c_str()), 0);
    const ProcessResult result =
        Run({"check", "--table", File("table.csv"), "--plot", File("discard.svg"), File("iss.tle")});
    ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
    struct stat link {};
    ASSERT_EQ(lstat(File("table.csv").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    ASSERT_EQ(lstat(File("discard.svg").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(ReadFile(File("real.csv")).rfind("set,utc,error_deg,", 0), 0u);
    struct stat device {};
    ASSERT_EQ(stat(File("null").c_str(), &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
}

// The pictures of check and fit: well-formed XML, drawn by a browser with
// each file's colour in the plot area, and a hostile file name kept as text.
TEST_F(TleCommand, PlotsOfCheckAndFitRenderWithEachFilesColour)
{
    ASSERT_TRUE(FileExists(ChromiumExecutable)) << ChromiumExecutable << " is missing: run scripts/install-deps";
    const std::string mon = MonthlyElements("2025");
    const std::string hostile = File("<b>&\"moon'.tle");
    const ProcessResult fit = Run({"fit", "2025", "--plot", File("monthly.svg")});
    ASSERT_EQ(fit.ExitStatus, 0) << fit.Errors;
    WriteFile(hostile, fit.Output);
    const ProcessResult check = Run({"check", mon, hostile, "--plot", File("errors.svg")});
    ASSERT_EQ(check.ExitStatus, 0) << check.Errors;
    const ProcessResult weekly = Run({"fit", "2025", "--span", "7", "--plot", File("weekly.svg")});
    ASSERT_EQ(weekly.ExitStatus, 0) << weekly.Errors;

    const plot::PlotLayout L = plot::ErrorPlotLayout();
    const struct {
        const char* Name;
        std::size_t Groups;
    } pictures[] = {{"errors.svg", 2}, {"weekly.svg", 1}, {"monthly.svg", 1}};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.Name);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file(File(picture.Name).c_str())) << "not well-formed XML";
        if (picture.Groups == 2) {
            // The file name comes out whole as the text of a legend entry.
            const std::string name = "<b>&\"moon'.tle";
            bool found = false;
            for (const pugi::xpath_node& node : document.select_nodes("//*[local-name()='text']")) {
                found = found || std::string(node.node().child_value()).find(name) != std::string::npos;
            }
            EXPECT_TRUE(found);
        }
        const TemporaryDirectory browser;  // a profile of its own for each picture
        const PngImage image = RenderSvg(browser, File(picture.Name));
        ASSERT_EQ(image.Width, 1200);
        ASSERT_EQ(image.Height, 500);
        const int total = image.Width * image.Height;
        EXPECT_GT(total - CountPixels(image, RgbPixel{255, 255, 255}, 8, 0, 0, image.Width, image.Height), total / 20);
        for (std::size_t g = 0; g < picture.Groups; ++g) {
            EXPECT_GT(CountPixels(image, ParseHexColour(plot::GroupColour(g)), ColourTolerance,
                                  static_cast<int>(L.PlotLeft) + 2, static_cast<int>(L.PlotTop) + 2,
                                  static_cast<int>(L.PlotRight) - 2, static_cast<int>(L.PlotBottom) - 2),
                      1000)
                << "group " << g;
        }
    }
}

// Every set fit writes is read by python3-sgp4 (the reference most trackers
// follow, as a black box), in two-line and in OMM form with the same
// elements; the AMSAT form is read back by check with the same figures.
TEST_F(TleCommand, EveryFittedSetIsReadByTheReferenceInEachFormat)
{
    const ProcessResult tle = Run({"fit", "--span", "7", "2025"});
    const ProcessResult omm = Run({"fit", "--span", "7", "--format", "omm", "2025"});
    const ProcessResult amsat = Run({"fit", "--span", "7", "--format", "amsat", "2025"});
    ASSERT_EQ(tle.ExitStatus, 0) << tle.Errors;
    ASSERT_EQ(omm.ExitStatus, 0) << omm.Errors;
    ASSERT_EQ(amsat.ExitStatus, 0) << amsat.Errors;
    WriteFile(File("sets.tle"), tle.Output);
    WriteFile(File("sets.xml"), omm.Output);
    WriteFile(File("sets.amsat"), amsat.Output);
    const std::string script =
        "import sys\n"
        "from sgp4.api import Satrec, WGS72\n"
        "from sgp4 import omm\n"
        "def show(s):\n"
        "    return (s.satnum, s.elnum, s.jdsatepoch + s.jdsatepochF, s.no_kozai, s.ecco, s.inclo, s.nodeo, s.argpo, s.mo)\n"
        "lines = open(sys.argv[1]).read().splitlines()\n"
        "tle = [show(Satrec.twoline2rv(a, b, WGS72)) for a, b in zip(lines[1::3], lines[2::3])]\n"
        "xml = []\n"
        "for fields in omm.parse_xml(open(sys.argv[2])):\n"
        "    s = Satrec()\n"
        "    omm.initialize(s, fields)\n"
        "    xml.append(show(s))\n"
        "worst = max(abs(x - y) for a, b in zip(tle, xml) for x, y in zip(a, b))\n"
        "print(len(tle), len(xml), sorted(set(t[0] for t in tle)), [t[1] for t in tle] == list(range(1, len(tle) + 1)), worst)\n";
    WriteFile(File("read.py"), script);
    const ProcessResult read =
        RunProcess("/usr/bin/python3", {File("read.py"), File("sets.tle"), File("sets.xml")}, "", Directory());
    ASSERT_EQ(read.ExitStatus, 0) << "python3-sgp4 is needed as the reference: " << read.Errors;
    std::istringstream fields(read.Output);
    std::string tleCount, ommCount, numbers, counted;
    double worst = 1.0;
    fields >> tleCount >> ommCount >> numbers >> counted >> worst;
    EXPECT_EQ(tleCount, "53") << read.Output;
    EXPECT_EQ(ommCount, "53") << read.Output;
    EXPECT_EQ(numbers, "[99999]") << read.Output;
    EXPECT_EQ(counted, "True") << read.Output;
    // The same digits in both forms; the epoch's two parts add to a day
    // count whose last bits may differ.
    EXPECT_LT(worst, 1e-8) << read.Output;

    const ProcessResult checkTle = Run({"check", File("sets.tle")});
    const ProcessResult checkAmsat = Run({"check", File("sets.amsat")});
    ASSERT_EQ(checkAmsat.ExitStatus, 0) << checkAmsat.Errors;
    EXPECT_EQ(checkAmsat.Output, checkTle.Output);
}

}  // namespace
