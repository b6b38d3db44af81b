// moonkepler-tle serve as a process: the cache folder across restarts, the
// stop on SIGTERM with connections kept alive, IPv6 loopback, bad command
// lines and an address in use.
#include <string>
#include <vector>

#include "tests/ServeTest.h"

namespace {

using namespace serve_test;

// --cache-dir: the sets are written there and read back by the next server
// instead of fitted; a damaged file is fitted again and replaced.
TEST_F(Serve, CacheFolderKeepsTheSetsAcrossRestarts)
{
    const std::string folder = File("cache");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string target = "/moon.json?at=2025-03-10T12:00";
    std::string json, tle;
    {
        ServeProcess server(Directory(), {"--cache-dir", folder});
        json = Get(server.Port, target).Body;
        tle = Get(server.Port, "/moon.tle?at=2025-03-10T12:00").Body;
        EXPECT_EQ(Counter(server.Port, "fits"), 2);
        EXPECT_EQ(server.Stop(SIGTERM), 0);
    }
    for (const char* name : {"moon-2025-03-10+1d-99999-elp.sets", "moon-2025-03-10+1d-99999-elp.json",
                             "moon-2025-03-11+1d-99999-elp.sets", "moon-2025-03-11+1d-99999-elp.json"}) {
        EXPECT_TRUE(FileExists(folder + "/" + name)) << name;
    }
    {
        ServeProcess server(Directory(), {"--cache-dir", folder});
        EXPECT_EQ(Get(server.Port, target).Body, json);
        EXPECT_EQ(Get(server.Port, "/moon.tle?at=2025-03-10T12:00").Body, tle);
        EXPECT_EQ(Counter(server.Port, "fits"), 0);
        EXPECT_EQ(Counter(server.Port, "cache_folder_reads"), 2);
    }
    WriteFile(folder + "/moon-2025-03-11+1d-99999-elp.sets", "1 99999U garbage\n");
    {
        ServeProcess server(Directory(), {"--cache-dir", folder});
        EXPECT_EQ(Get(server.Port, "/moon.tle?at=2025-03-10T12:00").Body, tle);
        EXPECT_EQ(Counter(server.Port, "fits"), 1);
        EXPECT_EQ(Counter(server.Port, "cache_folder_reads"), 1);
    }
    EXPECT_NE(ReadFile(folder + "/moon-2025-03-11+1d-99999-elp.sets").find("MOON 2025-03-11 +1d"), std::string::npos);

    // A file that cannot be written (a folder in its place) is counted, and
    // the sets are served all the same.
    ASSERT_EQ(mkdir((folder + "/moon-2025-04-01+1d-99999-elp.json").c_str(), 0755), 0);
    {
        ServeProcess server(Directory(), {"--cache-dir", folder});
        EXPECT_EQ(Get(server.Port, "/moon.json?at=2025-04-01").Status, 200);
        EXPECT_EQ(Counter(server.Port, "cache_folder_write_failures"), 1);
    }

    // A cache folder that is none is refused at the start.
    const ProcessResult missing = Run({"serve", "--listen", "127.0.0.1:0", "--cache-dir", File("none")});
    EXPECT_EQ(missing.ExitStatus, 2);
    EXPECT_EQ(missing.Errors, "moonkepler-tle: --cache-dir " + File("none") + ": not a folder\n");
}

// SIGTERM ends connections kept alive at once (cpp-httplib alone waits out
// their idle time), and the server exits 0.
TEST_F(Serve, StopsAtOnceWithConnectionsKeptAlive)
{
    ServeProcess server(Directory(), {});
    std::vector<std::unique_ptr<Connection>> kept;
    for (int i = 0; i < 20; ++i) {
        kept.push_back(std::make_unique<Connection>(server.Port));
        kept.back()->Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
        bool closed = false;
        ASSERT_EQ(ParseAnswer(kept.back()->ReadToEnd(10, closed)).Status, 200);
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// IPv6 loopback, where the machine has it.
TEST_F(Serve, ListensOnIpv6Loopback)
{
    const int probe = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool ipv6 = probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0) close(probe);
    if (!ipv6) GTEST_SKIP() << "no IPv6 loopback";
    ServeProcess server(Directory(), {}, "[::1]:0");
    const ProcessResult curl = RunProcess(
        "/usr/bin/curl", {"-sS", "-g", "-w", " %{http_code}", "http://[::1]:" + std::to_string(server.Port) + "/healthz"},
        "", Directory());
    EXPECT_EQ(curl.ExitStatus, 0) << curl.Errors;
    EXPECT_EQ(curl.Output.substr(curl.Output.size() - 4), " 200") << curl.Output;
}

// Bad command lines exit 2 with one line; an address in use exits 4.
TEST_F(Serve, BadCommandLinesAndAnAddressInUse)
{
    struct Case {
        std::vector<std::string> Arguments;
        const char* Message;
    };
    const Case cases[] = {
        {{"serve", "2025"}, "serve takes no arguments"},
        {{"serve", "--listen", "127.0.0.1"}, "option --listen '127.0.0.1'"},
        {{"serve", "--listen", "127.0.0.1:65536"}, "port 0 to 65535"},
        {{"serve", "--listen", ":8080"}, "option --listen"},
        {{"serve", "--span", "0"}, "the span is a number of days (N or Nd, 1 to 31) or hours (Nh, 1 to 744)"},
        {{"serve", "--span", "month"}, "the span is a number of days (N or Nd, 1 to 31) or hours (Nh, 1 to 744)"},
        {{"serve", "--span", "32d"}, "the span is a number of days (N or Nd, 1 to 31) or hours (Nh, 1 to 744)"},
        {{"serve", "--number", "100000"}, "the catalogue number is 0 to 99999"},
        {{"serve", "--cache-dir", ""}, "needs a folder name"},
        {{"serve", "--format", "tle"}, "option --format does not apply to serve"},
    };
    for (const Case& c : cases) {
        const ProcessResult result = Run(c.Arguments);
        EXPECT_EQ(result.ExitStatus, 2) << c.Message;
        EXPECT_EQ(result.Errors.rfind("moonkepler-tle: ", 0), 0u) << result.Errors;
        EXPECT_NE(Lines(result.Errors).at(0).find(c.Message), std::string::npos) << result.Errors;
    }

    // A port another socket listens on.
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t length = sizeof address;
    getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string port = std::to_string(ntohs(address.sin_port));
    const ProcessResult busy = Run({"serve", "--listen", "127.0.0.1:" + port});
    close(holder);
    EXPECT_EQ(busy.ExitStatus, 5);
    EXPECT_EQ(busy.Errors, "moonkepler-tle: cannot listen on 127.0.0.1:" + port + ": Address already in use\n");
}

}  // namespace
