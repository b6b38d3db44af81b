// gpredict (Debian's gpredict 2.3) as the tracker: it fetches the Moon's
// sets from a static server on loopback with its own "Update TLE data from
// network", run headless under Xvfb from a home of the test's own, and what
// it stored for catalogue number 99999 is read back from its satdata/.
// The sets served are `moonkepler-tle fit`'s daily sets.

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/Gpredict.h"
#include "tests/TleCommandTest.h"

namespace {

struct ThreeLines {
    std::string Name, Line1, Line2;
};

class GpredictRender : public TleCommand {
protected:
    // The daily sets of 2026-12-31 and 2027-01-01, as fit writes them.
    std::vector<ThreeLines> DailySets()
    {
        const ProcessResult fit = Run({"fit", "--from", "2026-12-31", "--to", "2027-01-02", "--span", "1d"});
        EXPECT_EQ(fit.ExitStatus, 0) << fit.Errors;
        const std::vector<std::string> lines = Lines(fit.Output);
        std::vector<ThreeLines> sets;
        for (std::size_t i = 0; i + 2 < lines.size(); i += 3) sets.push_back({lines[i], lines[i + 1], lines[i + 2]});
        EXPECT_EQ(sets.size(), 2u) << fit.Output;
        return sets;
    }

    static std::string Text(const std::vector<ThreeLines>& sets, const std::vector<int>& which)
    {
        std::string text;
        for (int n : which) text += sets[n].Name + "\n" + sets[n].Line1 + "\n" + sets[n].Line2 + "\n";
        return text;
    }
};

TEST_F(GpredictRender, StoresTheMoonSetItFetched)
{
    const std::vector<ThreeLines> sets = DailySets();
    ASSERT_EQ(sets.size(), 2u);
    const std::string served = File("www");
    ASSERT_EQ(mkdir(served.c_str(), 0755), 0);
    WriteFile(served + "/moon.tle", Text(sets, {0}));
    const gpredict_test::StaticHttpServer server(served, File("http-server.txt"));
    const std::string home = File("gpredict");
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);

    const gpredict_test::UpdateResult update = gpredict_test::UpdateFromNetwork(server.Url("moon.tle"), home);
    ASSERT_TRUE(update.Stored) << update.Messages;
    EXPECT_EQ(update.Set.Name, sets[0].Name) << update.SatFile;
    EXPECT_EQ(update.Set.Nickname, sets[0].Name) << update.SatFile;
    EXPECT_EQ(update.Set.Line1, sets[0].Line1) << update.SatFile;
    EXPECT_EQ(update.Set.Line2, sets[0].Line2) << update.SatFile;
    EXPECT_NE(server.Requests().find("\"GET /moon.tle "), std::string::npos) << server.Requests();
}

// What gpredict keeps of several sets for one number (docs/trackers.md):
// within one answer the set of the latest epoch, under the name of the first
// set of the answer; over successive updates a set of a later epoch than
// the one it has, under the name it stored first.
TEST_F(GpredictRender, KeepsTheLatestEpochUnderTheFirstNameItSaw)
{
    const std::vector<ThreeLines> sets = DailySets();  // 0: 2026-12-31, 1: 2027-01-01
    ASSERT_EQ(sets.size(), 2u);
    struct Case {
        const char* What;
        std::vector<std::vector<int>> Updates;  // the sets of each answer, in their order
        int NameOf;
        int ElementsOf;
    };
    const Case cases[] = {
        {"two sets in one answer, in the order of time", {{0, 1}}, 0, 1},
        {"two sets in one answer, the later first", {{1, 0}}, 1, 1},
        {"the later set by a second update", {{0}, {1}}, 0, 1},
        {"the earlier set by a second update", {{1}, {0}}, 1, 1},
    };
    const std::string served = File("www");
    ASSERT_EQ(mkdir(served.c_str(), 0755), 0);
    const gpredict_test::StaticHttpServer server(served, File("http-server.txt"));
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string home = File("gpredict-" + std::to_string(++run));
        ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
        gpredict_test::UpdateResult update;
        for (std::size_t u = 0; u < c.Updates.size(); ++u) {
            const std::string name = "answer-" + std::to_string(run) + "-" + std::to_string(u) + ".tle";
            WriteFile(served + "/" + name, Text(sets, c.Updates[u]));
            update = gpredict_test::UpdateFromNetwork(server.Url(name), home);
            ASSERT_TRUE(update.Stored) << "update " << u + 1 << ":\n" << update.Messages;
        }
        EXPECT_EQ(update.Set.Name, sets[c.NameOf].Name) << update.SatFile;
        EXPECT_EQ(update.Set.Line1, sets[c.ElementsOf].Line1) << update.SatFile;
        EXPECT_EQ(update.Set.Line2, sets[c.ElementsOf].Line2) << update.SatFile;
    }
}

// An update that gets no set is told as such, never as the set stored
// before: an address with no server, and an answer without a set (an HTTP
// error page, which gpredict reads as it reads any answer).
TEST_F(GpredictRender, TellsAnUpdateThatGotNoSet)
{
    const std::vector<ThreeLines> sets = DailySets();
    ASSERT_EQ(sets.size(), 2u);
    const std::string served = File("www");
    ASSERT_EQ(mkdir(served.c_str(), 0755), 0);
    WriteFile(served + "/moon.tle", Text(sets, {0}));
    int closedPort = 0;
    {
        const gpredict_test::StaticHttpServer gone(served, File("gone.txt"));
        closedPort = gone.Port();
    }
    const gpredict_test::StaticHttpServer server(served, File("http-server.txt"));
    const std::string home = File("gpredict");
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_TRUE(gpredict_test::UpdateFromNetwork(server.Url("moon.tle"), home).Stored);
    struct Case {
        std::string What, Url, Told;
    };
    const Case cases[] = {
        {"no server", "http://127.0.0.1:" + std::to_string(closedPort) + "/moon.tle", "Error fetching"},
        {"not found", server.Url("missing.tle"), "No valid TLE data found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const gpredict_test::UpdateResult update = gpredict_test::UpdateFromNetwork(c.Url, home);
        EXPECT_FALSE(update.Stored) << update.SatFile;
        EXPECT_NE(update.Messages.find(c.Told), std::string::npos) << update.Messages;
    }
}

}  // namespace
