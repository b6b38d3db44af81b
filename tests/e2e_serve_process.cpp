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
    // Daily windows from 0h: the sets of 10 and 11 March.
    const std::vector<std::string> serve = {"--cache-dir", folder, "--span", "1d"};
    const std::string target = "/moon.json?at=2025-03-10T00:30";
    const std::string next = "/moon.tle?at=2025-03-11T00:30";
    std::string json, tle;
    {
        ServeProcess server(Directory(), serve);
        json = Get(server.Port, target).Body;
        tle = Get(server.Port, next).Body;
        EXPECT_EQ(Counter(server.Port, "fits"), 2);
        EXPECT_EQ(server.Stop(SIGTERM), 0);
    }
    for (const char* name : {"moon-2025-03-10+1d-99999-elp.sets", "moon-2025-03-10+1d-99999-elp.json",
                             "moon-2025-03-10+1d-99999-elp.sum", "moon-2025-03-11+1d-99999-elp.sets",
                             "moon-2025-03-11+1d-99999-elp.json", "moon-2025-03-11+1d-99999-elp.sum"}) {
        EXPECT_TRUE(FileExists(folder + "/" + name)) << name;
    }
    {
        ServeProcess server(Directory(), serve);
        EXPECT_EQ(Get(server.Port, target).Body, json);
        EXPECT_EQ(Get(server.Port, next).Body, tle);
        EXPECT_EQ(Counter(server.Port, "fits"), 0);
        EXPECT_EQ(Counter(server.Port, "cache_folder_reads"), 2);
    }
    WriteFile(folder + "/moon-2025-03-11+1d-99999-elp.sets", "1 99999U garbage\n");
    {
        ServeProcess server(Directory(), serve);
        EXPECT_EQ(Get(server.Port, target).Body, json);
        EXPECT_EQ(Get(server.Port, next).Body, tle);
        EXPECT_EQ(Counter(server.Port, "fits"), 1);
        EXPECT_EQ(Counter(server.Port, "cache_folder_reads"), 1);
    }
    EXPECT_NE(ReadFile(folder + "/moon-2025-03-11+1d-99999-elp.sets").find("MOON 2025-03-11 +1d"), std::string::npos);

    // A file edited into another valid set (the inclination 5 degrees) is
    // not what the fit wrote: fitted again, and the fitted set served.
    const std::string jsonFile = folder + "/moon-2025-03-10+1d-99999-elp.json";
    std::string edited = ReadFile(jsonFile);
    const std::size_t inclination = edited.find("\"INCLINATION\":");
    ASSERT_NE(inclination, std::string::npos) << edited;
    const std::size_t value = inclination + 14, valueEnd = edited.find(',', value);
    edited.replace(value, valueEnd - value, "5");
    WriteFile(jsonFile, edited);
    {
        ServeProcess server(Directory(), serve);
        EXPECT_EQ(Get(server.Port, target).Body, json);
        EXPECT_EQ(Counter(server.Port, "fits"), 1);
        EXPECT_EQ(Counter(server.Port, "cache_folder_reads"), 0);
    }
    EXPECT_NE(ReadFile(jsonFile), edited);

    // A file that cannot be written (a folder in its place) is counted, and
    // the sets are served all the same.
    ASSERT_EQ(mkdir((folder + "/moon-2025-04-01+1d-99999-elp.json").c_str(), 0755), 0);
    {
        ServeProcess server(Directory(), serve);
        EXPECT_EQ(Get(server.Port, "/moon.json?at=2025-04-01").Status, 200);
        EXPECT_EQ(Counter(server.Port, "cache_folder_write_failures"), 1);
        EXPECT_NE(server.Errors().find("moonkepler-tle: cache folder " + folder +
                                       ": write moon-2025-04-01+1d-99999-elp.json: Is a directory"),
                  std::string::npos)
            << server.Errors();
    }

    // A cache folder that is none is refused at the start.
    const ProcessResult missing = Run({"serve", "--listen", "127.0.0.1:0", "--cache-dir", File("none")});
    EXPECT_EQ(missing.ExitStatus, 2);
    EXPECT_EQ(missing.Errors, "moonkepler-tle: --cache-dir " + File("none") + ": not a folder\n");
}

// The cache writes only its own names: a link planted under a cache file's
// name (to a file, dangling, to a pipe) is replaced by the file, never
// written through; a pipe under the name is neither waited on when read nor
// when written; the server answers and stops on SIGTERM all the same.
TEST_F(Serve, CacheFolderWritesOnlyItsOwnNames)
{
    const std::string folder = File("cache"), outside = File("outside");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    WriteFile(outside + "/victim.txt", "not the server's\n");
    ASSERT_EQ(mkfifo((outside + "/pipe").c_str(), 0644), 0);
    enum class Plant { LinkToFile, DanglingLink, LinkToPipe, Pipe };
    const struct {
        const char* Name;
        Plant What;
    } cases[] = {
        {"moon-2025-04-01+1d-99999-elp.json", Plant::LinkToFile},
        {"moon-2025-04-01+1d-99999-elp.sets", Plant::DanglingLink},
        {"moon-2025-04-01+1d-99999-elp.sum", Plant::LinkToPipe},
        {"moon-2025-04-02+1d-99999-elp.json", Plant::Pipe},
        {"moon-2025-04-02+1d-99999-elp.sets", Plant::Pipe},
        {"moon-2025-04-02+1d-99999-elp.sum", Plant::Pipe},
    };
    for (const auto& c : cases) {
        const std::string name = folder + "/" + c.Name;
        switch (c.What) {
        case Plant::LinkToFile: ASSERT_EQ(symlink("../outside/victim.txt", name.c_str()), 0); break;
        case Plant::DanglingLink: ASSERT_EQ(symlink("../outside/made.txt", name.c_str()), 0); break;
        case Plant::LinkToPipe: ASSERT_EQ(symlink("../outside/pipe", name.c_str()), 0); break;
        case Plant::Pipe: ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); break;
        }
    }
    ServeProcess server(Directory(), {"--cache-dir", folder, "--span", "1d"});
    HttpAnswer answer;
    for (const char* day : {"2025-04-02", "2025-04-01"}) {
        Connection connection(server.Port);
        connection.Send(std::string("GET /moon.tle?at=") + day + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        bool closed = false;
        answer = ParseAnswer(connection.ReadToEnd(10, closed));
        EXPECT_EQ(answer.Status, 200);
        EXPECT_EQ(answer.Body.rfind(std::string("MOON ") + day + " +1d\n", 0), 0u) << answer.Body;
    }
    EXPECT_EQ(Counter(server.Port, "cache_folder_write_failures"), 0);
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        struct stat st {};
        ASSERT_EQ(lstat((folder + "/" + c.Name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
    }
    EXPECT_EQ(ReadFile(outside + "/victim.txt"), "not the server's\n");
    EXPECT_FALSE(FileExists(outside + "/made.txt"));
    {
        ServeProcess again(Directory(), {"--cache-dir", folder, "--span", "1d"});
        EXPECT_EQ(Get(again.Port, "/moon.tle?at=2025-04-01").Body, answer.Body);
        EXPECT_EQ(Get(again.Port, "/moon.tle?at=2025-04-02").Status, 200);
        EXPECT_EQ(Counter(again.Port, "fits"), 0);
    }
}

// A cache folder the server cannot write is refused at the start, as one
// that is no folder: a file size limit of 0 (which root meets as any user:
// the writes fail as on a full disk) and, for other users than root, a
// folder without write permission.
TEST_F(Serve, UnwritableCacheFolderIsRefusedAtTheStart)
{
    const std::string folder = File("cache");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // A server that starts is ended after 30 s (a failing check would
    // leave it serving); its standard error goes through a pipe, which the
    // file size limit does not bound.
    auto start = [&](const std::string& limit) {
        return RunProcess("/bin/sh",
                          {"-c",
                           "out=$( (" + limit + " exec timeout 30 \"$0\" serve --listen 127.0.0.1:0 --cache-dir \"$1\") "
                           "2>&1 ); status=$?; printf '%s\\n' \"$out\" >&2; exit $status",
                           TleExecutable, folder},
                          "", Directory());
    };
    const ProcessResult limited = start("ulimit -f 0 &&");
    EXPECT_EQ(limited.ExitStatus, 2);
    EXPECT_EQ(limited.Errors, "moonkepler-tle: --cache-dir " + folder + ": cannot write files there: File too large\n");
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        const ProcessResult readOnly = start("");
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(readOnly.ExitStatus, 2);
        EXPECT_EQ(readOnly.Errors,
                  "moonkepler-tle: --cache-dir " + folder + ": cannot write files there: Permission denied\n");
    }
    // Nothing is left of the check in a folder that takes files.
    {
        ServeProcess server(Directory(), {"--cache-dir", folder});
    }
    EXPECT_EQ(RunProcess("/bin/ls", {"-A", folder}, "", Directory()).Output, "");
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

// SIGTERM finishes the answers being made (here fits of 3-day windows nobody
// asked for before) and ends only what waits for a request (kept alive:
// StopsAtOnceWithConnectionsKeptAlive); SIGHUP, which
// daemons are sent to reopen their logs, is logged and ignored.
TEST_F(Serve, StopFinishesAnswersUnderWay)
{
    ServeProcess server(Directory(), {"--span", "72h"});
    std::vector<std::unique_ptr<Connection>> asking;
    // Forty windows: about 0.6 s of fits for the workers, under the
    // queue's bound.
    // Each on a connection the server already answers (one it has not yet
    // taken from its queue when the signal comes is closed unanswered).
    for (int year = 2031; year <= 2070; ++year) {
        asking.push_back(std::make_unique<Connection>(server.Port));
        asking.back()->Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
        bool closed = false;
        ASSERT_EQ(ParseAnswer(asking.back()->ReadToEnd(10, closed)).Status, 200);
    }
    for (std::size_t k = 0; k < asking.size(); ++k) {
        asking[k]->Send("GET /moon.json?at=" + std::to_string(2031 + k) +
                        "-06-01 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(server.Pid(), SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
    for (std::size_t k = 0; k < asking.size(); ++k) {
        SCOPED_TRACE(k);
        bool closed = false;
        const std::string bytes = asking[k]->ReadToEnd(5, closed);
        const HttpAnswer answer = ParseAnswer(bytes);
        EXPECT_EQ(answer.Status, 200) << bytes.size() << " bytes, closed " << closed << ": " << bytes.substr(0, 200);
        EXPECT_EQ(std::to_string(answer.Body.size()), answer.Header("content-length"));
    }
    EXPECT_NE(server.Errors().find("moonkepler-tle: SIGHUP ignored"), std::string::npos) << server.Errors();
}

// A request takes at most 5 s to arrive from its first byte: a client that
// trickles it a byte every quarter second (each read well within its own
// timeout; the whole request would take 15 s) is dropped, not answered. The
// client sends for at most 12 s, so that a server that bounded only each read
// (5 s) would still hold the connection when the client looks at 15 s; the
// margins are wide for a loaded machine. A 400 said on the way out is a drop
// too. A client that ends its sending after the request (a half close) is
// answered.
TEST_F(Serve, RequestsAreBoundInTimeAndAHalfCloseIsAnswered)
{
    ServeProcess server(Directory(), {});
    const std::string request = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ASSERT_GT(request.size() * 250, 14000u);
    Connection slow(server.Port);
    const auto start = std::chrono::steady_clock::now();
    bool sending = true;
    for (std::size_t i = 0; i < request.size() && sending; ++i) {
        sending = slow.Send(request.substr(i, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(12)) break;
    }
    const auto left = std::chrono::seconds(15) - (std::chrono::steady_clock::now() - start);
    bool closed = false;
    const std::string answer =
        slow.ReadToEnd(std::max(1, static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(left).count())),
                       closed, false);
    EXPECT_TRUE(closed || !sending) << "the server still held the connection after 15 s";
    const int status = ParseAnswer(answer).Status;
    EXPECT_TRUE(status == 0 || status == 400) << answer;

    Connection halfClosed(server.Port);
    halfClosed.Send(request);
    halfClosed.EndSending();
    EXPECT_EQ(ParseAnswer(halfClosed.ReadToEnd(5, closed)).Status, 200);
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
        {{"serve", "--span", "0"}, "the window is a number of hours (Nh, 1 to 72) or days (N or Nd, 1 to 3)"},
        {{"serve", "--span", "month"}, "the window is a number of hours (Nh, 1 to 72) or days (N or Nd, 1 to 3)"},
        {{"serve", "--span", "4d"}, "the window is a number of hours (Nh, 1 to 72) or days (N or Nd, 1 to 3)"},
        {{"serve", "--span", "73h"}, "the window is a number of hours (Nh, 1 to 72) or days (N or Nd, 1 to 3)"},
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
