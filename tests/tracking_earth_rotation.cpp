// UT1 - UTC: the IERS finals2000A reader, the value between its days, and
// the turn of the Moon a tracker turning the sky with UTC must see.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/Error.h"
#include "tracking/EarthRotation.h"
#include "tracking/Station.h"

namespace {

const std::string Fixture = std::string(MOONKEPLER_TEST_DATA) + "/finals2000A-2025.txt";

// One line of finals2000A up to Bulletin A's UT1 - UTC and its error, in the
// published fixed columns (polar motion left at 0).
std::string Line(const char* date, long mjd, char flag, const char* ut1MinusUtc)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s %8.2f %c  0.000000 0.000000  0.000000 0.000000  %c%10s 0.0000100", date,
                  static_cast<double>(mjd), flag, flag, ut1MinusUtc);
    return text;
}

// The excerpt (written in the published columns; its values are of the
// size of early 2025's, not the published ones): its days in order up to
// the first line without UT1 - UTC, and the value between the days read
// linearly.
TEST(EarthRotation, ReadsTheDaysOfAFinalsFile)
{
    const tracking::IersTable table = tracking::ReadIersFile(Fixture);
    ASSERT_EQ(table.Mjd.size(), 8u);
    EXPECT_EQ(table.Mjd.front(), 60676.0);  // 2025-01-01
    EXPECT_EQ(table.Mjd.back(), 60683.0);   // the last prediction, 2025-01-08
    EXPECT_EQ(table.Ut1MinusUtcSeconds.front(), 0.0440187);
    tracking::Ut1MinusUtc ut1;
    ut1.FromTable = true;
    ut1.Table = table;
    const double jan1 = 60676.0 + 2400000.5;
    EXPECT_EQ(ut1.At(jan1), 0.0440187);
    EXPECT_NEAR(ut1.At(jan1 + 0.25), 0.0440187 + 0.25 * (0.0435620 - 0.0440187), 1e-15);
    EXPECT_TRUE(ut1.Covers(jan1, jan1 + 7.0));
    EXPECT_FALSE(ut1.Covers(jan1, jan1 + 7.5));
    EXPECT_FALSE(ut1.Covers(jan1 - 0.5, jan1 + 1.0));
    EXPECT_EQ(ut1.Text(jan1, jan1 + 1.0), "UT1 - UTC from " + Fixture + " (0.0436 ... 0.0440 s)");
    tracking::Ut1MinusUtc fixed;
    fixed.Seconds = 0.4;
    EXPECT_EQ(fixed.At(jan1), 0.4);
    EXPECT_EQ(fixed.Text(jan1, jan1 + 1.0), "UT1 - UTC 0.4 s");
}

// Across a leap second (the end of 2016: UT1 - UTC -0.5915 s, then +0.4085
// s) the value runs on smoothly through the last day and steps at 0h.
TEST(EarthRotation, ALeapSecondStepsAtMidnight)
{
    tracking::Ut1MinusUtc ut1;
    ut1.FromTable = true;
    ut1.Table = tracking::ReadIersFinals(Line("161231", 57753, 'I', "-0.5915000") + "\n" +
                                             Line("170101", 57754, 'I', "0.4085000") + "\n" +
                                             Line("170102", 57755, 'I', "0.4079000") + "\n",
                                         "leap.txt");
    const double dec31 = 57753.0 + 2400000.5;
    EXPECT_NEAR(ut1.At(dec31 + 0.5), -0.5915, 1e-12);
    EXPECT_NEAR(ut1.At(dec31 + 1.0), 0.4085, 1e-12);
    EXPECT_NEAR(ut1.At(dec31 + 1.5), 0.4082, 1e-12);
}

// A file that is not finals2000A is refused naming the file, the line and
// the columns.
TEST(EarthRotation, RefusesWhatIsNotAFinalsFile)
{
    const struct {
        std::string Text;
        const char* Message;
    } cases[] = {
        {"", "bad.txt: no day with UT1 - UTC"},
        {Line("250101", 60676, 'I', "0.0440187") + "\nhello\n", "bad.txt:2: columns 8-15: no MJD of a day"},
        {Line("250101", 60676, 'X', "0.0440187"), "bad.txt:1: column 58: the flag of UT1 - UTC is neither I nor P"},
        {Line("250101", 60676, 'I', "0.04x0187"), "bad.txt:1: columns 59-68: UT1 - UTC is not a number of seconds"},
        {Line("250101", 60676, 'I', "1.5000000"), "bad.txt:1: columns 59-68: UT1 - UTC 1.5000 s is beyond 1 s"},
        {Line("250101", 60676, 'I', "0.0440187") + "\n" + Line("250103", 60678, 'I', "0.0431502"),
         "bad.txt:2: columns 8-15: MJD 60678 does not follow the day before it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        try {
            tracking::ReadIersFinals(c.Text, "bad.txt");
            ADD_FAILURE() << "accepted";
        } catch (const io::Error& error) {
            EXPECT_EQ(error.Category(), io::ErrorCategory::BadInput);
            EXPECT_EQ(std::string(error.what()).rfind(c.Message, 0), 0u) << error.what();
        }
    }
    EXPECT_THROW(tracking::ReadIersFile(Fixture + ".missing"), io::Error);
}

// The turn is -omega (UT1 - UTC) about z, velocity alike: a point on the x
// axis moves toward -y when UT1 runs ahead of UTC, by 0.0017 deg at 0.4 s;
// 0 s leaves it bit for bit.
TEST(EarthRotation, TurnsTheMoonBackByTheEarthsRotation)
{
    double position[3] = {384400.0, 0.0, 1000.0}, velocity[3] = {0.0, 1.0, 0.0};
    tracking::TurnForUt1(0.0, position, velocity);
    EXPECT_EQ(position[0], 384400.0);
    EXPECT_EQ(position[1], 0.0);
    tracking::TurnForUt1(0.4, position, velocity);
    const double angle = std::atan2(position[1], position[0]) * 180.0 / M_PI;
    EXPECT_NEAR(angle, -tracking::EarthRotationRadPerS * 0.4 * 180.0 / M_PI, 1e-15);
    EXPECT_NEAR(angle, -0.00167, 1e-5);
    EXPECT_EQ(position[2], 1000.0);
    EXPECT_NEAR(velocity[0], std::sin(tracking::EarthRotationRadPerS * 0.4), 1e-18);
}

}  // namespace
