// gpredict (Debian's gpredict 2.3) as the tracker of the feed: the real
// `moonkepler-tle serve` on a free loopback port is its one TLE source, its
// "Update TLE data from network" runs headless under Xvfb from a home of the
// test's own, and what it stored for catalogue number 99999 must be the set
// the feed serves for now, whose window holds for the next 24 hours at least.

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "tests/Gpredict.h"
#include "tests/ServeTest.h"

namespace {

using serve_test::HttpAnswer;

// The whole hour (UTC, seconds since 1970) of an instant.
std::time_t WholeHour(std::time_t seconds) { return seconds - seconds % 3600; }

// The end (seconds since 1970, UTC) of the window a set's name names:
// "MOON yyyy-mm-ddThh +Nh", or "MOON yyyy-mm-dd +Nd" from 0h; -1 for any
// other name.
std::time_t WindowEnd(const std::string& name)
{
    int year = 0, month = 0, day = 0, hour = 0, length = 0;
    char unit = 0;
    int used = 0;
    if (std::sscanf(name.c_str(), "MOON %4d-%2d-%2dT%2d +%d%c%n", &year, &month, &day, &hour, &length, &unit,
                    &used) == 6 &&
        unit == 'h' && static_cast<std::size_t>(used) == name.size()) {
    } else if (std::sscanf(name.c_str(), "MOON %4d-%2d-%2d +%d%c%n", &year, &month, &day, &length, &unit, &used) ==
                   5 &&
               unit == 'd' && static_cast<std::size_t>(used) == name.size()) {
        hour = 0;
        length *= 24;
    } else {
        return -1;
    }
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    return timegm(&parts) + static_cast<std::time_t>(length) * 3600;
}

class GpredictFeedRender : public serve_test::Serve {};

TEST_F(GpredictFeedRender, StoresTheSetTheFeedServesNowForTheNextDay)
{
    // Both URLs a tracker is told to paste: the file and the catalogue query.
    const char* const targets[] = {"/moon.tle", "/gp.php?CATNR=99999&FORMAT=TLE"};
    serve_test::ServeProcess server(Directory(), {});
    int run = 0;
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        const std::string home = File("gpredict-" + std::to_string(++run));
        ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
        gpredict_test::UpdateResult update;
        HttpAnswer served;
        std::time_t fetched = 0;
        // The feed's answer changes at each whole hour: an update that runs
        // across one is made again, so that the set stored and the set
        // served now are of one hour.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::time_t before = std::time(nullptr);
            update = gpredict_test::UpdateFromNetwork("http://127.0.0.1:" + std::to_string(server.Port) + target, home);
            served = serve_test::Get(server.Port, target);
            fetched = std::time(nullptr);
            if (WholeHour(before) == WholeHour(fetched)) break;
        }
        ASSERT_TRUE(update.Stored) << update.Messages << server.Errors();
        ASSERT_EQ(served.Status, 200) << served.Body;
        const std::vector<std::string> lines = serve_test::Lines(served.Body);
        ASSERT_EQ(lines.size(), 3u) << served.Body;  // one set: name line, lines 1 and 2
        EXPECT_EQ(update.Set.Name, lines[0]) << update.SatFile;
        EXPECT_EQ(update.Set.Nickname, lines[0]) << update.SatFile;
        EXPECT_EQ(update.Set.Line1, lines[1]) << update.SatFile;
        EXPECT_EQ(update.Set.Line2, lines[2]) << update.SatFile;
        // The window of the set it keeps holds for the next 24 hours from
        // the fetch (the later of the two instants that bound it).
        const std::time_t end = WindowEnd(update.Set.Name);
        ASSERT_GT(end, 0) << "a window's name: " << update.Set.Name;
        EXPECT_GE(end - fetched, 24 * 3600) << update.Set.Name << " ends " << (end - fetched) / 3600.0
                                            << " h after the fetch";
    }
}

}  // namespace
