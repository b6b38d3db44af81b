// moonkepler-tle run as a process: the published verification run through
// `propagate`, the checks of monthly and fitted sets, their pictures, and the
// fitted sets read by the reference.

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "plot/ErrorPlot.h"
#include "tests/ElementSetSamples.h"
#include "tests/ProcessRunner.h"
#include "tests/Screenshot.h"
#include "tests/TleCommandTest.h"
#include "tests/VerificationRun.h"

namespace {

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
    WriteFile(File("iss.tle"), "ISS (ZARYA)\n" + IssSet);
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

// A set that decays while its minutes are shared out in blocks over the
// threads: every minute from the window's start once and in order, up to the
// first one the propagator refuses, then that minute's stop line (the
// sub-orbital set of the verification run, lost after about 50 minutes,
// stepped by 0.001 minutes: a dozen blocks).
TEST_F(TleCommand, PropagateInBlocksStopsAtTheFirstRefusedMinute)
{
    WriteFile(File("decay.tle"), "1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534\n"
                                 "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708\n");
    const ProcessResult result =
        Run({"propagate", "--ignore-checksums", "--from", "0", "--to", "60", "--step", "0.001", File("decay.tle")});
    EXPECT_EQ(result.ExitStatus, 3) << result.Errors;
    const std::vector<VerificationObject> objects = ParseVerificationRun(result.Output, "output");
    ASSERT_EQ(objects.size(), 1u);
    const std::vector<VerificationLine>& lines = objects[0].Lines;
    ASSERT_GT(lines.size(), 40000u);
    ASSERT_LT(lines.size(), 60001u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (std::fabs(lines[i].Minutes - 0.001 * static_cast<double>(i)) > 1e-9) {
            ADD_FAILURE() << "line " << i << " at minute " << lines[i].Minutes;
            break;
        }
    }
    const std::vector<std::string> errors = Lines(result.Errors);
    ASSERT_EQ(errors.size(), 1u) << result.Errors;
    const std::size_t at = errors[0].find(" stops at minute ");
    ASSERT_NE(at, std::string::npos) << errors[0];
    EXPECT_NEAR(std::atof(errors[0].c_str() + at + 17), 0.001 * static_cast<double>(lines.size()), 1e-9);
}

TEST_F(TleCommand, CheckOfMonthlyElementsPrintsOneRowPerMonth)
{
    const std::string mon = MonthlyElements("2025");
    const ProcessResult result = Run({"check", "--table", File("all.csv"), mon});
    ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
    const std::vector<std::string> lines = Lines(result.Output);
    ASSERT_EQ(lines.size(), 13u) << result.Output;
    EXPECT_EQ(lines[0], "set\tepoch_utc\tfrom_utc\tto_utc\tmax_error_deg\trms_error_deg\tmax_at_utc"
                        "\trange_max_error_km\trange_rate_max_error_m_s\tany_station_max_error_deg\tut1_utc_s\tmoon");
    static const char* const Months[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};
    std::size_t samples = 0;
    for (int m = 0; m < 12; ++m) {
        SCOPED_TRACE(lines[m + 1]);
        const std::vector<std::string> fields = Split(lines[m + 1], '\t');
        ASSERT_EQ(fields.size(), 12u);
        EXPECT_EQ(fields[11], "elp");
        EXPECT_EQ(fields[10], "0.0000");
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
    // The weeks on the direction, the 3-day rest of the month on the worst
    // station's direction (the objective of spans up to three days).
    EXPECT_EQ(fitRows[6].rfind("fitted on direction or the worst station's direction, 48 stations over the Earth ", 0),
              0u)
        << fitRows[6];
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

TEST_F(TleCommand, HelpAndVersionGoToStandardOutput)
{
    const ProcessResult help = Run({"--help"});
    EXPECT_EQ(help.ExitStatus, 0);
    EXPECT_EQ(help.Output.rfind("usage: moonkepler-tle propagate", 0), 0u);
    const ProcessResult version = Run({"--version"});
    EXPECT_EQ(version.ExitStatus, 0);
    EXPECT_EQ(version.Output, "moonkepler-tle 1.0\n");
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
        RunProcess(SYSTEM_PYTHON, {File("read.py"), File("sets.tle"), File("sets.xml")}, "", Directory());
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
