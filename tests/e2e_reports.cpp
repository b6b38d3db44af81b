// Whole years through the real executable, compared line by line with
// reviewed reference reports in tests/data (text exact, CR LF).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ProcessRunner.h"

namespace {

const std::string Executable = MOONKEPLER_EXE;
const std::string TestData = MOONKEPLER_TEST_DATA;

void ExpectSameReport(const std::string& actualText, const std::string& referencePath, std::size_t lineCount)
{
    SCOPED_TRACE(referencePath);
    const std::string referenceText = ReadFile(referencePath);
    ASSERT_FALSE(referenceText.empty());
    const std::vector<std::string> actual = SplitCrLfLines(actualText);
    const std::vector<std::string> reference = SplitCrLfLines(referenceText);
    EXPECT_EQ(reference.size(), lineCount);
    EXPECT_EQ(actual.size(), lineCount);
    const std::size_t common = std::min(actual.size(), reference.size());
    int reported = 0;
    for (std::size_t i = 0; i < common && reported < 10; ++i) {
        if (actual[i] != reference[i]) {
            ADD_FAILURE() << "line " << i + 1 << "\n  actual:    \"" << actual[i] << "\"\n  reference: \"" << reference[i]
                          << "\"";
            ++reported;
        }
    }
    // Every line ends with CR LF, the last one included.
    EXPECT_EQ(actualText, referenceText);
}

class Reports : public ::testing::TestWithParam<const char*> {};

TEST_P(Reports, AWholeYearMatchesTheReference)
{
    const std::string year = GetParam();
    TemporaryDirectory dir;
    const ProcessResult result = RunProcess(Executable, {}, year + "\n", dir.Path());
    ASSERT_EQ(result.ExitStatus, 0) << result.Output << result.Errors;
    ExpectSameReport(ReadFile(dir.File(year + ".mon")), TestData + "/" + year + ".mon", 197);
    ExpectSameReport(ReadFile(dir.File(year + ".vgl")), TestData + "/" + year + ".vgl", 432);
}

// 1995 converges everywhere; 2024 lies near a major standstill, where seven
// months need the node search's way out of its cycles.
INSTANTIATE_TEST_SUITE_P(Years, Reports, ::testing::Values("1995", "2024"));

}  // namespace
