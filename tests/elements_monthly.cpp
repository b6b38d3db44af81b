// The element blocks of the monthly element file: every block of two real
// files, the name and span each set gets, and cut or altered blocks.

#include <gtest/gtest.h>

#include <string>

#include "elements/ElementSetText.h"
#include "tests/ProcessRunner.h"

namespace {

// Reads two yearly files of monthly blocks and checks the name, span, elements and source line of
// their sets, then damages one of the files to see where errors are reported. The first test goes
// through ReadElementSetFile with the paths below; the second loads the text once and passes
// altered copies to ReadElementSets. Both rest on the same layout: 7 header lines, then twelve
// blocks of 16 lines.
const std::string Mon1995 = std::string(MOONKEPLER_TEST_DATA) + "/1995.mon";
const std::string Mon2024 = std::string(MOONKEPLER_TEST_DATA) + "/2024.mon";

TEST(MonthlyElements, ReadsEveryBlockOfAYear)
{
    const char* const months[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
    // 2024 is a leap year, so February has 29 days here; the 1995 file below covers the 28.
    const int days2024[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const auto result = elements::ReadElementSetFile(Mon2024, {});
    ASSERT_EQ(result.Format, elements::TextFormat::MonthlyElements);
    // The loop below indexes twelve sets, so a different count has to stop the test here.
    ASSERT_EQ(result.Sets.size(), 12u);
    for (int m = 0; m < 12; ++m) {
        SCOPED_TRACE(months[m]);
        const elements::SetRecord& set = result.Sets[m];
        EXPECT_EQ(set.Name, std::string("MOON ") + months[m] + " 2024");
        // The span is optional, and the checks after this one dereference it.
        ASSERT_TRUE(set.Span.has_value());
        EXPECT_EQ(set.Span->Year, 2024);
        EXPECT_EQ(set.Span->Month, m + 1);
        EXPECT_EQ(set.Span->Day, 1);
        EXPECT_EQ(set.Span->Days, days2024[m]);
        EXPECT_EQ(set.CatalogNumber, 99999);
        EXPECT_EQ(set.MeanMotion, 0.036600996);
        EXPECT_EQ(set.BStar, 0.0);
        EXPECT_EQ(set.MeanMotionDot, 0.0);
        EXPECT_EQ(set.MeanMotionDdot, 0.0);
        EXPECT_EQ(set.SourceLine, 8 + 16 * m);
    }
    // January 2024 as the file prints it.
    const elements::SetRecord& january = result.Sets[0];
    // The epoch lies before the month the set is for: day 354 of 2023 is 20 December, for a span
    // that starts on 1 January 2024.
    EXPECT_EQ(january.EpochYear, 2023);
    EXPECT_EQ(january.EpochDay, 354.22099301017);
    EXPECT_EQ(january.MeanAnomaly, 22.2701);
    EXPECT_EQ(january.ArgumentOfPerigee, 335.6116);
    EXPECT_EQ(january.RightAscension, 4.1332);
    EXPECT_EQ(january.Inclination, 28.2771);
    EXPECT_EQ(january.Eccentricity, 0.0580);
    EXPECT_EQ(january.SourceFile, Mon2024);

    const auto year1995 = elements::ReadElementSetFile(Mon1995, {});
    ASSERT_EQ(year1995.Sets.size(), 12u);
    EXPECT_EQ(year1995.Sets[1].Name, "MOON February 1995");
    EXPECT_EQ(year1995.Sets[1].Span->Days, 28);
    EXPECT_EQ(year1995.Sets[0].EpochDay, 344.08519472733);
}

TEST(MonthlyElements, CutAndAlteredBlocks)
{
    const std::string text = ReadFile(Mon2024);
    struct Case {
        std::string Text;
        int Line;
        const char* Field;
    };
    std::string badNumber = text;
    badNumber.replace(badNumber.find("28.2771"), 7, "28.27x1");
    std::string badMonth = text;
    badMonth.replace(badMonth.find("February"), 8, "Febuary");
    std::string badEccentricity = text;
    badEccentricity.replace(badEccentricity.find("0.0580"), 6, "1.0580");
    const Case cases[] = {
        {text.substr(0, text.find("RAAN")), 17, "RAAN"},  // cut after line 17
        {badNumber, 19, "Inclination"},
        {badMonth, 24, "Month"},
        {badEccentricity, 8, "eccentricity"},
        {text.substr(0, text.find("Month:")), 7, "Month"},  // the header only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        try {
            elements::ReadElementSets(c.Text, "cut.mon", {});
            ADD_FAILURE() << "no error";
        } catch (const elements::ElementSetError& error) {
            EXPECT_EQ(error.Line(), c.Line) << error.what();
            EXPECT_EQ(error.Field(), c.Field) << error.what();
        }
    }
}

}  // namespace
