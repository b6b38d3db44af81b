// serve with UT1 - UTC: the feed's sets are those of fit with the same
// value, and a finals2000A file is read again for the next fit when it
// changes.

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ServeTest.h"

namespace serve_test {

namespace {

// A finals2000A file of 2025-01-01 to 01-10 with every day's UT1 - UTC
// `seconds`, in the published fixed columns (polar motion left at 0).
std::string Finals(const char* seconds)
{
    std::string text;
    for (int day = 1; day <= 10; ++day) {
        char line[128];
        std::snprintf(line, sizeof line, "2501%02d %8.2f I  0.000000 0.000000  0.000000 0.000000  I%10s 0.0000100\n",
                      day, 60675.0 + day, seconds);
        text += line;
    }
    return text;
}

// The second line of the set fit prints for the day (the first carries the
// element set number, which the feed counts otherwise).
std::string SecondLine(const std::string& sets)
{
    const std::vector<std::string> lines = Lines(sets);
    return lines.size() >= 3 ? lines[2] : "";
}

}  // namespace

TEST_F(Serve, UtOneMinusUtcFromAFileIsReadAgainWhenItChanges)
{
    const std::string finals = File("finals2000A.txt");
    std::ofstream(finals, std::ios::binary) << Finals("0.4000000");
    ServeProcess server(Directory(), {"--iers", finals});
    EXPECT_NE(server.Errors().find("moonkepler-tle: the sets are fitted with UT1 - UTC from " + finals),
              std::string::npos)
        << server.Errors();
    const ProcessResult turned = Run({"fit", "--span", "26h", "--from", "2025-01-02T06", "--dut1", "0.4"});
    const ProcessResult plain = Run({"fit", "--span", "26h", "--from", "2025-01-05T06"});
    ASSERT_EQ(turned.ExitStatus, 0) << turned.Errors;
    ASSERT_EQ(plain.ExitStatus, 0) << plain.Errors;
    const HttpAnswer first = Get(server.Port, "/moon.tle?at=2025-01-02T06:00");
    ASSERT_EQ(first.Status, 200) << first.Body;
    EXPECT_EQ(SecondLine(first.Body), SecondLine(turned.Output));

    // The file now says 0 s, and is a second newer: the next span fitted
    // takes it.
    std::ofstream(finals, std::ios::binary | std::ios::trunc) << Finals("0.0000000");
    struct stat status {};
    ASSERT_EQ(stat(finals.c_str(), &status), 0);
    const struct timespec times[2] = {{status.st_mtim.tv_sec + 2, 0}, {status.st_mtim.tv_sec + 2, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, finals.c_str(), times, 0), 0);
    const HttpAnswer second = Get(server.Port, "/moon.tle?at=2025-01-05T06:00");
    ASSERT_EQ(second.Status, 200) << second.Body;
    EXPECT_EQ(SecondLine(second.Body), SecondLine(plain.Output));
}

// The cache folder keeps how its sets were fitted: a server restarted with
// another UT1 - UTC fits the window again instead of reading back the sets
// of the first, and serves what fit gives with its value.
TEST_F(Serve, CachedSetsOfAnotherUtOneMinusUtcAreFittedAgain)
{
    const std::string folder = File("cache");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string target = "/moon.tle?at=2025-01-02T06:00";
    {
        ServeProcess server(Directory(), {"--cache-dir", folder});
        ASSERT_EQ(Get(server.Port, target).Status, 200);
        EXPECT_EQ(server.Stop(SIGTERM), 0);
    }
    ServeProcess server(Directory(), {"--cache-dir", folder, "--dut1", "0.4"});
    const HttpAnswer answer = Get(server.Port, target);
    ASSERT_EQ(answer.Status, 200) << answer.Body;
    EXPECT_EQ(Counter(server.Port, "cache_folder_reads"), 0);
    const ProcessResult turned = Run({"fit", "--span", "26h", "--from", "2025-01-02T06", "--dut1", "0.4"});
    ASSERT_EQ(turned.ExitStatus, 0) << turned.Errors;
    EXPECT_EQ(SecondLine(answer.Body), SecondLine(turned.Output));
}

}  // namespace serve_test
