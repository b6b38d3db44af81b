// moonkepler-tle's two truths, run as a process: with --moon series, fit
// and check give the sets and figures they gave before ELP 2000-82B came
// (tests/data/series-*, written by the build before it); the default is ELP
// and every output names the truth it was measured against.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ProcessRunner.h"

namespace {

const std::string TleExecutable = MOONKEPLER_TLE_EXE;
const std::string Data = MOONKEPLER_TEST_DATA;

// The summary fit prints without its last line, the one that says what the
// sets were fitted on.
std::string WithoutFittedLine(const std::string& text)
{
    const std::size_t end = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first `fields` fields of a `separator`-separated line, and its last field.
void SplitFields(const std::string& line, char separator, std::size_t fields, std::string& head, std::string& last)
{
    std::size_t at = 0;
    for (std::size_t k = 0; k < fields && at != std::string::npos; ++k) at = line.find(separator, at + (k ? 1 : 0));
    head = at == std::string::npos ? line : line.substr(0, at);
    const std::size_t final = line.rfind(separator);
    last = final == std::string::npos ? "" : line.substr(final + 1);
}

// Every line of `actual` begins with the reference line's fields (columns
// added since come after them) and ends with the field moon.
void ExpectReferenceWithMoon(const std::string& actual, const std::string& referencePath, char separator,
                             const std::string& moon)
{
    const std::vector<std::string> got = Lines(actual), expected = Lines(ReadFile(referencePath));
    ASSERT_EQ(got.size(), expected.size()) << referencePath;
    for (std::size_t i = 0; i < got.size(); ++i) {
        std::string head, last;
        const auto fields = static_cast<std::size_t>(std::count(expected[i].begin(), expected[i].end(), separator)) + 1;
        SplitFields(got[i], separator, fields, head, last);
        EXPECT_EQ(head, expected[i]) << referencePath << " line " << i + 1;
        EXPECT_EQ(last, i == 0 ? "moon" : moon) << referencePath << " line " << i + 1;
    }
}

class TleMoon : public ::testing::Test {
protected:
    ProcessResult Run(const std::vector<std::string>& arguments)
    {
        return RunProcess(TleExecutable, arguments, "", directory_.Path());
    }
    std::string File(const std::string& name) const { return directory_.File(name); }

private:
    TemporaryDirectory directory_;
};

TEST_F(TleMoon, SeriesFitGivesTheSetsAndFiguresOfBefore)
{
    for (const char* span : {"month", "7", "1"}) {
        SCOPED_TRACE(span);
        const std::string reference = Data + "/series-fit-2025-03-" + span;
        const ProcessResult fit =
            Run({"fit", "--direction-only", "--moon", "series", "--span", span, "2025", "3"});
        ASSERT_EQ(fit.ExitStatus, 0) << fit.Errors;
        EXPECT_EQ(fit.Output, ReadFile(reference + ".tle"));
        ExpectReferenceWithMoon(WithoutFittedLine(fit.Errors), reference + ".txt", '\t', "series");
        EXPECT_EQ(Lines(fit.Errors).back().rfind("fitted on direction, geocentric: ", 0), 0u) << fit.Errors;
    }
}

TEST_F(TleMoon, SeriesCheckGivesTheFiguresOfBefore)
{
    WriteFile(File("sets.tle"),
              ReadFile(Data + "/series-fit-2025-03-month.tle") + ReadFile(Data + "/series-fit-2025-03-7.tle"));
    const ProcessResult check =
        Run({"check", "--moon", "series", "--step", "360", "--table", File("table.csv"), File("sets.tle")});
    ASSERT_EQ(check.ExitStatus, 0) << check.Errors;
    ExpectReferenceWithMoon(check.Output, Data + "/series-check-2025-03.txt", '\t', "series");
    ExpectReferenceWithMoon(ReadFile(File("table.csv")), Data + "/series-check-2025-03.csv", ',', "series");
}

// ELP is the default; its sets differ from the series' ones, and do not
// depend on the number of threads (the nodes and the samples are summed on
// whichever thread comes first).
TEST_F(TleMoon, ElpIsTheDefaultAndNamedEverywhere)
{
    const ProcessResult one = Run({"fit", "--span", "7", "--threads", "1", "--plot", File("weekly.svg"), "2025", "3"});
    ASSERT_EQ(one.ExitStatus, 0) << one.Errors;
    const ProcessResult many = Run({"fit", "--span", "7", "--moon", "elp", "--threads", "7", "2025", "3"});
    ASSERT_EQ(many.ExitStatus, 0) << many.Errors;
    EXPECT_EQ(one.Output, many.Output);
    EXPECT_EQ(one.Errors, many.Errors);
    EXPECT_NE(one.Output, ReadFile(Data + "/series-fit-2025-03-7.tle"));
    const std::vector<std::string> rows = Lines(WithoutFittedLine(one.Errors));
    ASSERT_EQ(rows.size(), 6u) << one.Errors;
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].substr(rows[i].rfind('\t')), "\telp") << rows[i];
    EXPECT_NE(ReadFile(File("weekly.svg")).find("SGP4/SDP4 against ELP 2000-82B"), std::string::npos);

    WriteFile(File("weekly.tle"), one.Output);
    const ProcessResult check = Run({"check", "--threads", "3", "--table", File("t.csv"), "--plot", File("c.svg"),
                                     File("weekly.tle")});
    ASSERT_EQ(check.ExitStatus, 0) << check.Errors;
    // check measures the printed sets against the same truth as fit did.
    EXPECT_EQ(check.Output, WithoutFittedLine(one.Errors));
    const std::vector<std::string> table = Lines(ReadFile(File("t.csv")));
    ASSERT_GT(table.size(), 1u);
    EXPECT_EQ(table[1].substr(table[1].rfind(',')), ",elp");
    EXPECT_NE(ReadFile(File("c.svg")).find("SGP4/SDP4 against ELP 2000-82B"), std::string::npos);
    const ProcessResult series = Run({"check", "--moon", "series", "--plot", File("s.svg"), File("weekly.tle")});
    ASSERT_EQ(series.ExitStatus, 0) << series.Errors;
    EXPECT_NE(ReadFile(File("s.svg")).find("SGP4/SDP4 against lunar series"), std::string::npos);
}

TEST_F(TleMoon, AnUnknownMoonIsRefused)
{
    WriteFile(File("sets.tle"), ReadFile(Data + "/series-fit-2025-03-month.tle"));
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"fit", "--moon", "de405", "2025"},
                                               {"check", "--moon", "ELP", File("sets.tle")},
                                               {"propagate", "--moon", "elp", File("sets.tle")}}) {
        SCOPED_TRACE(arguments[0] + " " + arguments[2]);
        const ProcessResult result = Run(arguments);
        EXPECT_EQ(result.ExitStatus, 2);
        EXPECT_EQ(result.Output, "");
        EXPECT_NE(result.Errors.find("--moon"), std::string::npos) << result.Errors;
    }
}

}  // namespace
