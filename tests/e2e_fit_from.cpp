// moonkepler-tle fit --from: spans from any whole hour, in days or hours, the
// last cut at --to; their names read back as the windows check takes; the
// instants the command line takes; runs and instants it refuses.

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ProcessRunner.h"
#include "cli/TleCommand.h"

namespace {

const std::string TleExecutable = MOONKEPLER_TLE_EXE;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// fit's summary table on standard error, without the line after it that
// says what the sets were fitted on ("fitted on ...").
std::string SummaryTable(const std::string& errors)
{
    const std::size_t last = errors.rfind("fitted on ");
    return last == std::string::npos ? errors : errors.substr(0, last);
}

std::string Field(const std::string& row, std::size_t index)
{
    std::istringstream in(row);
    std::string field;
    for (std::size_t i = 0; i <= index && std::getline(in, field, '\t'); ++i) {
    }
    return field;
}

class FitFrom : public ::testing::Test {
protected:
    ProcessResult Run(const std::vector<std::string>& arguments)
    {
        return RunProcess(TleExecutable, arguments, "", directory_.Path());
    }
    std::string File(const std::string& name) const { return directory_.File(name); }

private:
    TemporaryDirectory directory_;
};

// Four spans of 12 hours from noon; in every format check reads each set's
// span from its name and measures it over the window it was fitted to.
TEST_F(FitFrom, SpansOfHoursReadBackWithTheirOwnWindows)
{
    const std::vector<std::string> names = {"MOON 2025-03-01T12 +12h", "MOON 2025-03-02T00 +12h",
                                            "MOON 2025-03-02T12 +12h", "MOON 2025-03-03T00 +12h"};
    const std::vector<std::string> starts = {"2025-03-01T12:00:00", "2025-03-02T00:00:00", "2025-03-02T12:00:00",
                                             "2025-03-03T00:00:00"};
    for (const char* format : {"tle", "amsat", "omm"}) {
        SCOPED_TRACE(format);
        const ProcessResult fit =
            Run({"fit", "--from", "2025-03-01T12", "--span", "12h", "--to", "2025-03-03T12", "--format", format});
        ASSERT_EQ(fit.ExitStatus, 0) << fit.Errors;
        for (const std::string& name : names) EXPECT_NE(fit.Output.find(name), std::string::npos) << name;
        WriteFile(File("sets"), fit.Output);
        const ProcessResult check = Run({"check", File("sets")});
        ASSERT_EQ(check.ExitStatus, 0) << check.Errors;
        const std::vector<std::string> rows = Lines(check.Output);
        const std::vector<std::string> fitRows = Lines(SummaryTable(fit.Errors));
        ASSERT_EQ(rows.size(), names.size() + 1) << check.Output;
        ASSERT_EQ(fitRows.size(), rows.size()) << fit.Errors;
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(rows[i + 1], fitRows[i + 1]);
            EXPECT_EQ(Field(rows[i + 1], 0), names[i]);
            EXPECT_EQ(Field(rows[i + 1], 2), starts[i]);
            EXPECT_EQ(Field(rows[i + 1], 3), i + 1 < starts.size() ? starts[i + 1] : "2025-03-03T12:00:00");
        }
    }
}

// The last span is cut at --to; without --to there is one span.
TEST_F(FitFrom, TheLastSpanIsCutAtTheEnd)
{
    const ProcessResult cut = Run({"fit", "--from", "2025-03-01", "--to", "2025-03-03T06", "--span", "1d"});
    ASSERT_EQ(cut.ExitStatus, 0) << cut.Errors;
    const std::vector<std::string> lines = Lines(cut.Output);
    ASSERT_EQ(lines.size(), 9u) << cut.Output;
    EXPECT_EQ(lines[0], "MOON 2025-03-01 +1d");
    EXPECT_EQ(lines[3], "MOON 2025-03-02 +1d");
    EXPECT_EQ(lines[6], "MOON 2025-03-03T00 +6h");

    const ProcessResult month = Run({"fit", "--from", "2025-02-01", "--span", "month"});
    ASSERT_EQ(month.ExitStatus, 0) << month.Errors;
    EXPECT_EQ(Lines(month.Output).at(0), "MOON 2025-02-01 +28d");
}

// A span of one hour (asked for, or left by --to) holds two hourly samples,
// too few for six elements: its run is fitted and measured every 30
// minutes, and check with that step gets the fit's figures.
TEST_F(FitFrom, SpansOfOneHourAreFittedOnHalfHourSamples)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"fit", "--from", "2025-03-01T12", "--span", "1h"},
          std::vector<std::string>{"fit", "--from", "2025-03-01", "--to", "2025-03-02T01", "--span", "1d"}}) {
        SCOPED_TRACE(arguments.back());
        const ProcessResult fit = Run(arguments);
        ASSERT_EQ(fit.ExitStatus, 0) << fit.Errors;
        const std::vector<std::string> rows = Lines(SummaryTable(fit.Errors));
        ASSERT_GE(rows.size(), 2u);
        EXPECT_NE(Field(rows.back(), 0).find(" +1h"), std::string::npos) << fit.Errors;
        for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_LT(std::atof(Field(rows[i], 4).c_str()), 0.001) << rows[i];
        WriteFile(File("short.tle"), fit.Output);
        const ProcessResult check = Run({"check", "--step", "30", File("short.tle")});
        ASSERT_EQ(check.ExitStatus, 0) << check.Errors;
        EXPECT_EQ(check.Output, SummaryTable(fit.Errors));
    }
}

// A day from 0h is the very set fit YEAR MONTH gives for that day, digit for
// digit, with the same summary row.
TEST_F(FitFrom, ADayFromMidnightIsTheMonthFitsFirstSet)
{
    const ProcessResult from = Run({"fit", "--from", "2025-03-01", "--span", "1d"});
    const ProcessResult month = Run({"fit", "2025", "3", "--span", "1"});
    ASSERT_EQ(from.ExitStatus, 0) << from.Errors;
    ASSERT_EQ(month.ExitStatus, 0) << month.Errors;
    const std::vector<std::string> set = Lines(from.Output);
    const std::vector<std::string> sets = Lines(month.Output);
    ASSERT_EQ(set.size(), 3u);
    ASSERT_EQ(sets.size(), 31u * 3u);
    EXPECT_EQ(set, std::vector<std::string>(sets.begin(), sets.begin() + 3));
    EXPECT_EQ(Lines(from.Errors).at(1), Lines(month.Errors).at(1));
}

// "now" is the start of the current hour, UTC: a set for the coming hours.
TEST_F(FitFrom, NowIsTheStartOfTheCurrentHour)
{
    const auto hourName = [](std::time_t t) {
        std::tm utc{};
        gmtime_r(&t, &utc);
        char text[64];
        std::strftime(text, sizeof text, "MOON %Y-%m-%dT%H +2h", &utc);
        return std::string(text);
    };
    const std::string before = hourName(std::time(nullptr));
    const ProcessResult fit = Run({"fit", "--from", "now", "--span", "2h", "--format", "omm"});
    const std::string after = hourName(std::time(nullptr));
    ASSERT_EQ(fit.ExitStatus, 0) << fit.Errors;
    const bool named = fit.Output.find("<OBJECT_NAME>" + before + "</OBJECT_NAME>") != std::string::npos ||
                       fit.Output.find("<OBJECT_NAME>" + after + "</OBJECT_NAME>") != std::string::npos;
    EXPECT_TRUE(named) << before << "\n" << fit.Output;
}

// The instants of --from and --to: the forms of check, a whole hour alone,
// and now; a fit takes whole hours only.
TEST(FitFromInstants, TheCommandLineTakesTheFormsOfCheckAndNow)
{
    const struct {
        const char* Text;
        long double JulianDay;  // UTC
    } good[] = {
        {"2025-03-01", 2460735.5L},
        {"2025-03-01T12", 2460736.0L},
        {"2025-03-01T12:00", 2460736.0L},
        {"2025-03-01T12:00:00", 2460736.0L},
        {"2460736.0", 2460736.0L},
        {"2460736.041666666667", 2460736.0L + 1.0L / 24.0L},
        {"0001-01-01", 1721425.5L},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.Text);
        const char* argv[] = {"moonkepler-tle", "fit", "--from", c.Text, "--span", "1h"};
        const cli::TleParseResult parsed = cli::ParseTleArguments(6, argv);
        ASSERT_TRUE(parsed.Ok) << parsed.Error;
        EXPECT_NEAR(static_cast<double>(parsed.Request.Fit.FromUtc), static_cast<double>(c.JulianDay), 1e-9);
    }
    const std::time_t before = std::time(nullptr);
    const char* nowArgv[] = {"moonkepler-tle", "fit", "--from", "now", "--span", "1h"};
    const cli::TleParseResult now = cli::ParseTleArguments(6, nowArgv);
    const std::time_t after = std::time(nullptr);
    ASSERT_TRUE(now.Ok) << now.Error;
    const double hours = (static_cast<double>(now.Request.Fit.FromUtc) - 2440587.5) * 24.0;
    EXPECT_NEAR(hours, std::round(hours), 1e-5);  // a whole hour
    EXPECT_GE(hours, std::floor(static_cast<double>(before) / 3600.0) - 1e-5);
    EXPECT_LE(hours, std::floor(static_cast<double>(after) / 3600.0) + 1e-5);

    const struct {
        const char* Text;
        const char* Reason;
    } bad[] = {
        {"2025-03-01T12:30", "whole hour"},
        {"2460736.01", "whole hour"},
        {"2025-03-01T", "not a Julian Day"},
        {"2025-03-01T1", "not a Julian Day"},
        {"2025-03-01T24", "time of day"},
        {"2025-3-1", "not a Julian Day"},
        {"2025-02-29", "day must be"},
        {"Now", "not a Julian Day"},
        {"now ", "not a Julian Day"},
        {"tomorrow", "not a Julian Day"},
        {"", "not a Julian Day"},
        {"10000-01-01T01", "whole hour"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.Text);
        const char* argv[] = {"moonkepler-tle", "fit", "--from", c.Text, "--span", "1h"};
        const cli::TleParseResult parsed = cli::ParseTleArguments(6, argv);
        EXPECT_FALSE(parsed.Ok);
        EXPECT_NE(parsed.Error.find("--from"), std::string::npos) << parsed.Error;
        EXPECT_NE(parsed.Error.find(c.Reason), std::string::npos) << parsed.Error;
    }
    // check takes the same forms, minutes included.
    const char* checkArgv[] = {"moonkepler-tle", "check", "--from", "now", "--to", "2025-03-01T12:30", "x.tle"};
    EXPECT_FALSE(cli::ParseTleArguments(7, checkArgv).Ok);  // --to before now
    const char* checkHour[] = {"moonkepler-tle", "check", "--from", "2025-03-01T12", "--to", "2025-03-01T12:30",
                               "x.tle"};
    const cli::TleParseResult checked = cli::ParseTleArguments(7, checkHour);
    ASSERT_TRUE(checked.Ok) << checked.Error;
    EXPECT_NEAR(static_cast<double>(checked.Request.Check.ToUtc), 2460736.0 + 0.5 / 24.0, 1e-9);
}

// Runs that cannot be fitted as asked: status 2, one line naming what is
// wrong, no set written.
TEST_F(FitFrom, BadRunsAreNamedAndGiveStatus2)
{
    const struct {
        std::vector<std::string> Arguments;
        const char* Named;
    } cases[] = {
        {{"fit", "--to", "2025-03-02", "--span", "1d"}, "--to needs --from"},
        {{"fit", "--from", "2025-03-01", "--span", "1d", "2025"}, "either YEAR [MONTH] or --from"},
        {{"fit", "--from", "2025-03-01"}, "--from needs --span"},
        {{"fit", "--from", "2025-03-02", "--to", "2025-03-01", "--span", "1d"}, "--to must lie after --from"},
        {{"fit", "--from", "2025-03-02", "--to", "2025-03-02", "--span", "1d"}, "--to must lie after --from"},
        {{"fit", "--from", "2025-03-01", "--to", "2025-03-02T00:30", "--span", "1h"}, "whole hour"},
        {{"fit", "--from", "2025-03-02", "--span", "month"}, "first day of a month"},
        {{"fit", "--from", "2025-03-01T06", "--span", "month"}, "first day of a month"},
        {{"fit", "--from", "2025-01-01", "--to", "2027-01-01", "--span", "1h"}, "limit of 9999 spans"},
        {{"fit", "--from", "1956-12-31T12", "--span", "1d"}, "--format omm"},
        {{"fit", "--from", "2056-12-31T12", "--span", "1d", "--format", "amsat"}, "--format omm"},
        {{"fit", "--from", "9999-12-31T12", "--span", "1d", "--format", "omm"}, "ends after 9999"},
        {{"fit", "--from", "2025-03-01", "--span", "0h"}, "'0h'"},
        {{"fit", "--from", "2025-03-01", "--span", "745h"}, "'745h'"},
        {{"fit", "--from", "2025-03-01", "--span", "1.5d"}, "'1.5d'"},
        {{"fit", "--from", "2025-03-01", "--span", "h7"}, "'h7'"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& a : c.Arguments) shown += a + " ";
        SCOPED_TRACE(shown);
        const ProcessResult result = Run(c.Arguments);
        EXPECT_EQ(result.ExitStatus, 2);
        EXPECT_EQ(result.Output, "");
        ASSERT_FALSE(result.Errors.empty());
        EXPECT_EQ(result.Errors.rfind("moonkepler-tle: ", 0), 0u) << result.Errors;
        EXPECT_NE(Lines(result.Errors)[0].find(c.Named), std::string::npos) << result.Errors;
    }
}

// The longest run fits whole: each of its 9999 sets numbered, the last 9999
// (the two-line form's four digits).
TEST_F(FitFrom, TheLongestRunFitsEverySet)
{
    const ProcessResult fit =
        Run({"fit", "--from", "2025-01-01", "--to", "2026-02-21T15", "--span", "1h", "--least-squares"});
    ASSERT_EQ(fit.ExitStatus, 0) << fit.Errors.substr(0, 500);
    const std::vector<std::string> lines = Lines(fit.Output);
    ASSERT_EQ(lines.size(), 3u * 9999u);
    EXPECT_EQ(lines[lines.size() - 3], "MOON 2026-02-21T14 +1h");
    EXPECT_EQ(lines[lines.size() - 2].substr(64, 4), "9999");
}

// fit YEAR takes spans of hours as well: from the period's first day 0h, the
// last cut at its end.
TEST_F(FitFrom, AMonthInSpansOfHoursEndsWithTheMonth)
{
    const ProcessResult fit = Run({"fit", "2025", "2", "--span", "100h", "--format", "omm"});
    ASSERT_EQ(fit.ExitStatus, 0) << fit.Errors;
    const std::vector<std::string> rows = Lines(SummaryTable(fit.Errors));
    ASSERT_EQ(rows.size(), 1u + 7u) << fit.Errors;  // 6 x 100 h + 3 days
    EXPECT_EQ(Field(rows[1], 0), "MOON 2025-02-01T00 +100h");
    EXPECT_EQ(Field(rows[7], 0), "MOON 2025-02-26 +3d");  // whole days from 0h keep the day name
    EXPECT_EQ(Field(rows[7], 3), "2025-03-01T00:00:00");
}

}  // namespace
