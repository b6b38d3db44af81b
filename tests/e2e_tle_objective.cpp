// moonkepler-tle fit's objectives, run as a process: what the sets are
// fitted on (by default per span, --direction-only, --doppler, --site) is
// named after the summary, bad --site values are refused, and the sets do
// not depend on the number of threads.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ProcessRunner.h"

namespace {

const std::string TleExecutable = MOONKEPLER_TLE_EXE;

std::string LastLine(const std::string& text)
{
    std::istringstream in(text);
    std::string last;
    for (std::string line; std::getline(in, line);) last = line;
    return last;
}

class TleObjective : public ::testing::Test {
protected:
    ProcessResult Run(const std::vector<std::string>& arguments)
    {
        return RunProcess(TleExecutable, arguments, "", directory_.Path());
    }

private:
    TemporaryDirectory directory_;
};

TEST_F(TleObjective, FitNamesWhatItFitted)
{
    const struct {
        std::vector<std::string> Arguments;
        const char* Line;  // the start of the last line of standard error
    } cases[] = {
        {{"fit", "--span", "1", "2025", "3"}, "fitted on direction and range, geocentric: 31 sets, worst direction "},
        {{"fit", "--span", "7", "2025", "3"}, "fitted on direction, geocentric: 5 sets, worst direction "},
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
        EXPECT_EQ(last.rfind(c.Line, 0), 0u) << last;
        EXPECT_NE(last.find(" km, range rate "), std::string::npos) << last;
        EXPECT_EQ(last.substr(last.size() - 4), " m/s") << last;
    }
}

TEST_F(TleObjective, BadSitesAndObjectivesAreRefused)
{
    const struct {
        std::vector<std::string> Arguments;
        const char* Named;
    } cases[] = {
        {{"fit", "--site", "91,0", "2025"}, "option --site: '91,0': latitude 91"},
        {{"fit", "--site", "52", "2025"}, "option --site: '52' is not LAT,LON[,HEIGHT_M]"},
        {{"fit", "--site", "52,east", "2025"}, "the longitude 'east' is not a plain decimal number"},
        {{"fit", "--site", "52,0,20000", "2025"}, "height 20000"},
        {{"fit", "--site=", "2025"}, "option --site: '' is not LAT,LON[,HEIGHT_M]"},
        {{"fit", "--site", "52,0", "--site", "52,0", "2025"}, "option --site given twice"},
        {{"fit", "--doppler", "--direction-only", "2025"}, "options --direction-only and --doppler do not go together"},
        {{"propagate", "--doppler", "sets.tle"}, "option --doppler does not apply to propagate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Named);
        const ProcessResult result = Run(c.Arguments);
        EXPECT_EQ(result.ExitStatus, 2);
        EXPECT_EQ(result.Output, "");
        EXPECT_NE(result.Errors.find(c.Named), std::string::npos) << result.Errors;
    }
}

TEST_F(TleObjective, SetsFromASiteDoNotDependOnTheThreads)
{
    const std::vector<std::string> fit = {"fit", "--span", "1", "--site", "78,15", "--doppler", "2025", "6"};
    std::vector<std::string> one = fit, many = fit;
    one.insert(one.begin() + 1, {"--threads", "1"});
    many.insert(many.begin() + 1, {"--threads", "6"});
    const ProcessResult a = Run(one), b = Run(many);
    ASSERT_EQ(a.ExitStatus, 0) << a.Errors;
    ASSERT_EQ(b.ExitStatus, 0) << b.Errors;
    EXPECT_EQ(a.Output, b.Output);
    EXPECT_EQ(a.Errors, b.Errors);
}

}  // namespace
