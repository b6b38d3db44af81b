// moonkepler-tle fit's objectives, run as a process: what the sets are
// fitted on (by default per span, --direction-only, --doppler, --site) is
// named after the summary, bad --site values are refused, and the sets do
// not depend on the number of threads.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ProcessRunner.h"
#include "tests/TleCommandTest.h"

namespace {

// Drives the built program as a separate process and judges it by exit status, standard output and
// standard error. The sets fit prints on standard output are written to a file and read back by
// check, so the two commands are held against each other as well as against fixed text. Standard
// error carries fit's summary rows and then one closing line naming the objective, which LastLine
// picks out. The tests share no state: the fixture gives each a directory of its own, where the
// program also runs.
const std::string TleExecutable = MOONKEPLER_TLE_EXE;

// A closing newline does not count as an extra empty line, since getline yields nothing after it;
// empty text gives an empty string.
std::string LastLine(const std::string& text)
{
    std::istringstream in(text);
    std::string last;
    for (std::string line; std::getline(in, line);) last = line;
    return last;
}

// GoogleTest builds a new fixture object for each test, so files such as sets.tle cannot leak from
// one test into another. Run starts the program in directory_, which is why arguments may name
// files there without a path.
class TleObjective : public ::testing::Test {
protected:
    ProcessResult Run(const std::vector<std::string>& arguments)
    {
        return RunProcess(TleExecutable, arguments, "", directory_.Path());
    }
    void WriteText(const std::string& name, const std::string& text) const
    {
        // The temporary stream is flushed and closed at the end of this statement, so the text is
        // complete before a later Run reads it. Binary mode keeps the newlines as the program
        // printed them.
        std::ofstream(directory_.File(name), std::ios::binary) << text;
    }

    TemporaryDirectory directory_;
};

// Each case pins the start of fit's last line up to where the measured figures begin, so the
// figures may move without breaking it. The set counts follow from the span: 31 days of March at 2
// days each take 16 sets, and February's 28 days at 7 take 4. March at 7 leaves 3 days over, and
// there the line names both objectives instead of direction alone.
TEST_F(TleObjective, FitNamesWhatItFitted)
{
    const struct {
        std::vector<std::string> Arguments;
        const char* Line;  // the start of the last line of standard error
    } cases[] = {
        {{"fit", "--span", "1", "2025", "3"},
         "fitted on the worst station's direction, 48 stations over the Earth while the Moon is up (worst "},
        {{"fit", "--span", "7", "2025", "3"},
         "fitted on direction or the worst station's direction, 48 stations over the Earth while the Moon is up "
         "(worst "},
        {{"fit", "--span", "7", "2025", "2"}, "fitted on direction, geocentric: 4 sets, worst direction "},
        {{"fit", "--span", "1", "--direction-only", "2025", "3"}, "fitted on direction, geocentric: 31 sets, "},
        {{"fit", "--span", "1", "--doppler", "2025", "3"}, "fitted on direction and range rate, geocentric: 31 sets, "},
        {{"fit", "--span", "1", "--site", "52,0", "2025", "3"},
         "fitted on direction, from 52,0,0 while the Moon is up: 31 sets, "},
        {{"fit", "--span", "2", "--site=-35.5,150,120", "--doppler", "2025", "3"},
         "fitted on direction and range rate, from -35.5,150,120 while the Moon is up: 16 sets, "},
        // A day the Moon stays below the pole's horizon; days at 78 N, some of
        // them with the Moon below the horizon all day.
        {{"fit", "--span", "1", "--site", "90,0", "--from", "2025-01-20", "--to", "2025-01-21"},
         "fitted on direction, from 90,0,0 on every sample (the Moon not up there): 1 sets, "},
        {{"fit", "--span", "1", "--site", "78,15", "2025", "3"},
         "fitted on direction, from 78,15,0 while the Moon is up (12 of 31 sets on every sample: the Moon not up "
         "there): 31 sets, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const ProcessResult fit = Run(c.Arguments);
        ASSERT_EQ(fit.ExitStatus, 0) << fit.Errors;
        const std::string last = LastLine(fit.Errors);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(last.rfind(c.Line, 0), 0u) << last;
        EXPECT_NE(last.find(" km, range rate "), std::string::npos) << last;
        // 19 is the length of the expected ending; the two must change together. No case here
        // gives UT1 - UTC, so the line has to report 0.
        EXPECT_EQ(last.substr(last.size() - 19), " m/s, UT1 - UTC 0 s") << last;
    }
}

TEST_F(TleObjective, BadSitesAndObjectivesAreRefused)
{
    // No sets.tle is written in this test, so the cases naming it expect the complaint about the
    // option, not about an absent file. The last case uses a finals file that serves a single
    // January day in a later test, but is refused for a whole year it does not cover.
    const struct {
        std::vector<std::string> Arguments;
        // Looked for anywhere in standard error, so a message may say more around it.
        const char* Named;
    } cases[] = {
        {{"fit", "--site", "91,0", "2025"}, "option --site: '91,0': latitude 91"},
        {{"fit", "--site", "52", "2025"}, "option --site: '52' is not LAT,LON[,HEIGHT_M]"},
        {{"fit", "--site", "52,east", "2025"}, "the longitude 'east' is not a plain decimal number"},
        {{"fit", "--site", "52,0,20000", "2025"}, "height 20000"},
        {{"fit", "--site=", "2025"}, "option --site: '' is not LAT,LON[,HEIGHT_M]"},
        {{"fit", "--site", "52,0", "--site", "52,0", "2025"}, "option --site given twice"},
        {{"fit", "--doppler", "--direction-only", "2025"}, "options --direction-only and --doppler do not go together"},
        {{"fit", "--from", "2025-03-01T00", "--span", "1d", "--doppler", "--direction-only"},
         "options --direction-only and --doppler do not go together"},
        {{"propagate", "--doppler", "sets.tle"}, "option --doppler does not apply to propagate"},
        {{"fit", "--dut1", "0.4", "--iers", "finals.txt", "2025"}, "options --dut1 and --iers do not go together"},
        {{"fit", "--dut1", "1.5", "2025"}, "option --dut1 '1.5': UT1 - UTC is a plain decimal number of seconds"},
        {{"check", "--dut1", "0.4e0", "sets.tle"}, "option --dut1 '0.4e0': UT1 - UTC is a plain decimal number"},
        {{"propagate", "--dut1", "0.4", "sets.tle"}, "option --dut1 does not apply to propagate"},
        {{"fit", "--iers", "missing.txt", "2025"}, "missing.txt: cannot be read (the IERS finals2000A file)"},
        {{"fit", "--iers", std::string(MOONKEPLER_TEST_DATA) + "/finals2000A-2025.txt", "2025"},
         "finals2000A-2025.txt: UT1 - UTC does not reach over the spans from 2025-01-01T00 to 2026-01-01T00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Named);
        const ProcessResult result = Run(c.Arguments);
        EXPECT_EQ(result.ExitStatus, 2);
        EXPECT_EQ(result.Output, "");
        EXPECT_NE(result.Errors.find(c.Named), std::string::npos) << result.Errors;
    }
}

// fit --site shows the figures it fitted for: its summary rows are those
// check --site prints for the same sets from the same station.
TEST_F(TleObjective, FitFromASiteSummarizesAsCheckFromThatSite)
{
    // The empty list stands for the objective --site has by default, direction.
    for (const std::vector<std::string>& objective : {std::vector<std::string>{}, std::vector<std::string>{"--doppler"}}) {
        SCOPED_TRACE(objective.empty() ? "direction" : "doppler");
        std::vector<std::string> arguments = {"fit", "--span", "1", "--site", "52.2,0.1,30",
                                              "--from", "2025-03-01T00", "--to", "2025-03-03T00"};
        arguments.insert(arguments.end(), objective.begin(), objective.end());
        const ProcessResult fit = Run(arguments);
        ASSERT_EQ(fit.ExitStatus, 0) << fit.Errors;
        std::istringstream rows(fit.Errors);
        std::string header;
        std::getline(rows, header);
        // With --site the row has topocentric columns that put ut1_utc_s at index 11, counted from
        // 0; the rows read in the UT1 test below come from runs without a site and have it at 10.
        EXPECT_EQ(header, "set\tepoch_utc\tfrom_utc\tto_utc\tmax_error_deg\trms_error_deg\tmax_at_utc\t"
                          "topo_max_error_deg\ttopo_rms_error_deg\trange_max_error_km\trange_rate_max_error_m_s\tut1_utc_s\tmoon");
        WriteFile(directory_.File("sets.tle"), fit.Output);
        const ProcessResult check = Run({"check", "--site", "52.2,0.1,30", "sets.tle"});
        ASSERT_EQ(check.ExitStatus, 0) << check.Errors;
        // The check's rows, then the fit's line that names its objective.
        EXPECT_EQ(fit.Errors.substr(0, check.Output.size()), check.Output);
        // The first newline after check's rows must be the last character of all, which allows
        // exactly one further line. If check printed 500 characters and fit 580, the search from
        // 500 has to return 579; with nothing left over it returns npos and fails.
        EXPECT_EQ(fit.Errors.find('\n', check.Output.size()), fit.Errors.size() - 1);
    }
}

TEST_F(TleObjective, SetsFromASiteDoNotDependOnTheThreads)
{
    const std::vector<std::string> fit = {"fit", "--span", "1", "--site", "78,15", "--doppler", "2025", "6"};
    std::vector<std::string> one = fit, many = fit;
    // Inserted after the subcommand, which has to stay the first argument.
    one.insert(one.begin() + 1, {"--threads", "1"});
    many.insert(many.begin() + 1, {"--threads", "6"});
    const ProcessResult a = Run(one), b = Run(many);
    // Both runs must succeed before they are compared, or two identical failures would pass as
    // agreement.
    ASSERT_EQ(a.ExitStatus, 0) << a.Errors;
    ASSERT_EQ(b.ExitStatus, 0) << b.Errors;
    EXPECT_EQ(a.Output, b.Output);
    EXPECT_EQ(a.Errors, b.Errors);
}

// UT1 - UTC through the command line: fit --dut1 fits the turned Moon, and
// check --dut1 measures it so; each says the value it used (the summary's
// ut1_utc_s, fit's last line), and --iers reads it from the file for each
// instant.
TEST_F(TleObjective, Ut1MinusUtcReachesTheSetsAndEveryOutputNamesIt)
{
    // One day and one set, so that check later prints a header and a single row.
    const ProcessResult plain = Run({"fit", "--span", "1", "--from", "2025-04-20"});
    const ProcessResult turned = Run({"fit", "--span", "1", "--from", "2025-04-20", "--dut1", "0.4"});
    ASSERT_EQ(plain.ExitStatus, 0) << plain.Errors;
    ASSERT_EQ(turned.ExitStatus, 0) << turned.Errors;
    EXPECT_NE(plain.Output, turned.Output);
    EXPECT_NE(LastLine(turned.Errors).find(", UT1 - UTC 0.4 s"), std::string::npos) << turned.Errors;
    WriteText("turned.tle", turned.Output);
    WriteText("plain.tle", plain.Output);
    // Column 9 the worst station, 10 UT1 - UTC.
    const auto row = [&](const std::vector<std::string>& arguments) {
        // The lambda returns a value, so it cannot use ASSERT_EQ, which returns from the function
        // with none. Should check fail, twelve empty fields come back instead, and indexes 9 and
        // 10 stay valid while the comparisons run.
        const ProcessResult check = Run(arguments);
        EXPECT_EQ(check.ExitStatus, 0) << check.Errors;
        const std::vector<std::string> lines = Lines(check.Output);
        return lines.size() == 2 ? Split(lines[1], '\t') : std::vector<std::string>(12);
    };
    const std::vector<std::string> fitted = row({"check", "--dut1", "0.4", "turned.tle"});
    const std::vector<std::string> missed = row({"check", "--dut1", "0.4", "plain.tle"});
    const std::vector<std::string> atZero = row({"check", "plain.tle"});
    EXPECT_EQ(fitted[10], "0.4000");
    EXPECT_EQ(atZero[10], "0.0000");
    // Sets fitted with the offset must do about as well under it as plain sets do without it, and
    // plain sets measured under it must do worse. If atZero were 0.0100, fitted would have to stay
    // below 0.0125 and missed to exceed 0.0110.
    EXPECT_LT(std::atof(fitted[9].c_str()), 1.25 * std::atof(atZero[9].c_str()));
    EXPECT_GT(std::atof(missed[9].c_str()), std::atof(atZero[9].c_str()) + 0.001);

    const std::string finals = std::string(MOONKEPLER_TEST_DATA) + "/finals2000A-2025.txt";
    const ProcessResult daily = Run({"fit", "--span", "1", "--from", "2025-01-02", "--iers", finals});
    ASSERT_EQ(daily.ExitStatus, 0) << daily.Errors;
    // The file gives a value for each instant, so fit reports the lowest and highest it used,
    // while check's row shows one value, 0.0434, inside that range.
    EXPECT_NE(LastLine(daily.Errors).find(", UT1 - UTC from " + finals + " (0.0432 ... 0.0436 s)"), std::string::npos)
        << daily.Errors;
    WriteText("daily.tle", daily.Output);
    EXPECT_EQ(row({"check", "--iers", finals, "daily.tle"})[10], "0.0434");
}

}  // namespace
