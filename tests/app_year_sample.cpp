// A sample of years run in-process: both ends of the 16-bit range, the years
// around the lunar standstills, the months that need the node search's way
// out, and a spread in between. Each must give complete reports.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "MainFlow.h"
#include "ProcessRunner.h"
#include "TextSink.h"

namespace {

std::size_t CountLines(const std::string& text) { return SplitCrLfLines(text).size(); }

class YearSample : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { app::StartModules(); }
};

TEST_P(YearSample, GivesCompleteReports)
{
    const auto year = static_cast<std::int16_t>(GetParam());
    app::StringSink console, elementFile, comparisonFile;
    app::WriteElementFileHeader(year, elementFile);
    app::WriteMonths(year, console, elementFile, comparisonFile);

    for (const std::string* text : {&elementFile.Text(), &comparisonFile.Text()}) {
        ASSERT_GE(text->size(), 2u);
        EXPECT_EQ(text->substr(text->size() - 2), "\r\n");
        EXPECT_EQ(text->find("NaN"), std::string::npos);
        EXPECT_EQ(text->find("Inf"), std::string::npos);
        EXPECT_EQ(text->find('\n'), text->find("\r\n") + 1);
    }
    EXPECT_EQ(CountLines(elementFile.Text()), 197u);
    EXPECT_EQ(CountLines(comparisonFile.Text()), 432u);
    EXPECT_EQ(CountLines(console.Text()), 12u);
}

// -32768 and 32767: the ends of the range (January of -32768 reaches back
// into 32767 through the 16-bit year arithmetic); -6220: cycles of up to 16
// instants; 1820: the slowest converging month; 1874: the round limit; 1987,
// 2006, 2024, 2025: standstills; 2082: a start just south of the equator.
INSTANTIATE_TEST_SUITE_P(Years, YearSample,
                         ::testing::Values(-32768, -32767, -20000, -6220, -1, 0, 1, 1000, 1820, 1874, 1987, 2006,
                                           2024, 2025, 2082, 3000, 10000, 32766, 32767));

}  // namespace
