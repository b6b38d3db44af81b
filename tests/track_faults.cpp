// moonkepler-ephem track where things go wrong: a daemon that answers
// garbage, nothing at all, or refuses the commands (a fake daemon of the
// test's own on a loopback port); bad command lines.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>
#include <vector>

#include "tests/ProcessRunner.h"
#include "tests/TrackTest.h"

namespace {

using namespace tracktest;
using namespace std::chrono_literals;

// A daemon of the test's own on 127.0.0.1: accepts connections one after
// the other and answers each line it reads with `answer(line)` (nothing
// when that is empty). Counts the connections it took.
class FakeDaemon {
public:
    using Answer = std::function<std::string(const std::string& line)>;
    explicit FakeDaemon(Answer answer) : Answer_(std::move(answer))
    {
        Listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(Listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(Listen_, 8);
        socklen_t length = sizeof address;
        ::getsockname(Listen_, reinterpret_cast<sockaddr*>(&address), &length);
        Port_ = ntohs(address.sin_port);
        Thread_ = std::thread([this] { Serve(); });
    }
    ~FakeDaemon()
    {
        Stop_ = true;
        Thread_.join();
        ::close(Listen_);
    }
    unsigned Port() const { return Port_; }
    int Connections() const { return Connections_; }

private:
    void Serve()
    {
        int client = -1;
        std::string pending;
        while (!Stop_) {
            pollfd fds[2] = {{Listen_, POLLIN, 0}, {client, POLLIN, 0}};
            if (::poll(fds, client >= 0 ? 2 : 1, 50) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                if (client >= 0) ::close(client);
                client = ::accept(Listen_, nullptr, nullptr);
                pending.clear();
                ++Connections_;
                continue;
            }
            char buffer[512];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(client);
                client = -1;
                continue;
            }
            pending.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string reply = Answer_(pending.substr(0, end));
                pending.erase(0, end + 1);
                if (!reply.empty()) ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
        if (client >= 0) ::close(client);
    }

    Answer Answer_;
    int Listen_ = -1;
    unsigned Port_ = 0;
    std::atomic<int> Connections_{0};
    std::atomic<bool> Stop_{false};
    std::thread Thread_;
};

// A rotator that knows \dump_state and p, and refuses every P.
std::string RefusingRotator(const std::string& line)
{
    if (line == ";\\dump_state")
        return "dump_state:;Minimum Azimuth: -180.0;Maximum Azimuth: 450.0;Minimum Elevation: 0.0;"
               "Maximum Elevation: 90.0;done;RPRT 0\n";
    if (line == ";p") return "get_pos:;Azimuth: 0.00;Elevation: 0.00;RPRT 0\n";
    return "set_pos:;RPRT -1\n";
}

// A rotator that refuses \\dump_state (no travel to give) and takes the rest.
std::string RotatorWithoutTravel(const std::string& line)
{
    if (line == ";\\dump_state") return "RPRT -11\n";
    if (line == ";p") return "get_pos:;Azimuth: 0.00;Elevation: 0.00;RPRT 0\n";
    return "set_pos:;RPRT 0\n";
}

// Three seconds of the real clock with a Moon above the horizon: the track
// ends on time whatever the daemon does, sends nothing that a bad daemon
// did not take, says what went wrong, and keeps trying the daemon again.
TEST(TrackFaults, BadDaemonsDoNotHoldTheTrack)
{
    struct Case {
        const char* Name;
        FakeDaemon::Answer Answer;
        const char* Message;  // in standard error
        bool Points;          // P commands reach the log
        const char* Reply;    // the reply logged for each
    };
    const std::vector<Case> cases = {
        {"garbage", [](const std::string&) { return std::string("xyzzy \x01\xff;;\n"); }, "no RPRT within the timeout",
         false, ""},
        {"silent", [](const std::string&) { return std::string(); }, "no reply within the timeout", false, ""},
        {"wrong limits", [](const std::string&) { return std::string("dump_state:;Minimum Azimuth: x;RPRT 0\n"); },
         "no azimuth and elevation limits", false, ""},
        {"refusing", RefusingRotator, "'P 10.059 29.785' refused: RPRT -1", true, "RPRT -1"},
        {"no travel", RotatorWithoutTravel, "no travel from the daemon: taking 0.0 .. 360.0 deg azimuth", true,
         "RPRT 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TemporaryDirectory dir;
        FakeDaemon daemon(c.Answer);
        const Steady::time_point started = Steady::now();
        Child track({MOONKEPLER_EPHEM_EXE, "track", "--site", "-35,150", "--rotctld",
                     "127.0.0.1:" + std::to_string(daemon.Port()), "--clock-from", "2025-03-05T06:00:00", "--until",
                     "2025-03-05T06:00:03"},
                    dir.Path(), dir.File("log.tsv"), dir.File("err.txt"));
        ASSERT_EQ(track.Wait(15s), std::optional<int>(0)) << ReadFile(dir.File("err.txt"));
        const double seconds = std::chrono::duration<double>(Steady::now() - started).count();
        // The last wait for a reply (1.5 s) may run past the end.
        EXPECT_LT(seconds, 3.0 + 2.5);
        const std::string errors = ReadFile(dir.File("err.txt"));
        EXPECT_NE(errors.find(c.Message), std::string::npos) << errors;
        // Standard error carries no byte a terminal would act on.
        for (const char ch : errors) EXPECT_TRUE(ch == '\n' || (ch >= 32 && ch < 127)) << errors;
        const std::vector<LogLine> log = ParseLog(ReadFile(dir.File("log.tsv")));
        EXPECT_EQ(!log.empty(), c.Points);
        for (const LogLine& row : log) {
            EXPECT_EQ(row.Fields[6], c.Reply);
            // Pointed at the Moon of the instant all the same.
            const tracking::TopocentricView truth = Truth({-35.0, 150.0, 0.0}, row.Utc);
            EXPECT_LT(std::fabs(Wrap180(std::stod(row.Fields[1]) - truth.AzimuthDeg)), 0.01);
            EXPECT_LT(std::fabs(std::stod(row.Fields[2]) - truth.ElevationDeg), 0.01);
        }
        if (!c.Points) {
            EXPECT_GE(daemon.Connections(), 2) << errors;
        }
    }
}

// A rotator that takes every command, after `delay`.
FakeDaemon::Answer SlowRotator(std::chrono::milliseconds delay)
{
    return [delay](const std::string& line) {
        std::this_thread::sleep_for(delay);
        if (line == ";\\dump_state")
            return std::string("dump_state:;Minimum Azimuth: -180.0;Maximum Azimuth: 450.0;Minimum Elevation: 0.0;"
                               "Maximum Elevation: 90.0;done;RPRT 0\n");
        if (line == ";p") return std::string("get_pos:;Azimuth: 0.00;Elevation: 0.00;RPRT 0\n");
        return std::string("set_pos:;RPRT 0\n");
    };
}

// A slow rotator (0.4 s a reply, within the timeout) is followed all the
// same: each command holds the Moon of the instant it is sent. A rotator
// that has stopped answering (the replies come after the timeout) holds the
// radio back by one reply's timeout at most: the radio's commands go on,
// each on the Doppler of its instant.
TEST(TrackFaults, SlowAndHungRotators)
{
    const tracking::Station site{-35.0, 150.0, 0.0};
    for (const int delayMs : {400, 2500}) {
        SCOPED_TRACE(delayMs);
        TemporaryDirectory dir;
        FakeDaemon rotator(SlowRotator(std::chrono::milliseconds(delayMs)));
        const unsigned rigPort = FreePort();
        Daemon radio("rigctld", rigPort, dir.Path());
        ASSERT_TRUE(radio.Ok());
        const Steady::time_point started = Steady::now();
        Child track({MOONKEPLER_EPHEM_EXE, "track", "--site", "-35,150", "--rotctld",
                     "127.0.0.1:" + std::to_string(rotator.Port()), "--rigctld", "127.0.0.1:" + std::to_string(rigPort),
                     "--frequency", "10368", "--tolerance", "0", "--clock-from", "2025-03-05T06:00:00", "--until",
                     "2025-03-05T06:00:08"},
                    dir.Path(), dir.File("log.tsv"), dir.File("err.txt"));
        ASSERT_EQ(track.Wait(20s), std::optional<int>(0)) << ReadFile(dir.File("err.txt"));
        // At most one reply's timeout (1.5 s) past the end.
        EXPECT_LT(std::chrono::duration<double>(Steady::now() - started).count(), 8.0 + 2.0);
        std::vector<double> tuned, pointed;
        for (const LogLine& row : ParseLog(ReadFile(dir.File("log.tsv")))) {
            SCOPED_TRACE(row.Fields[0] + " " + row.Fields[7]);
            const tracking::TopocentricView truth = Truth(site, row.Utc);
            if (row.Fields[7][0] == 'P') {
                EXPECT_EQ(row.Fields[6], "RPRT 0");
                EXPECT_LT(std::fabs(Wrap180(std::stod(row.Fields[1]) - truth.AzimuthDeg)), 0.01);
                EXPECT_LT(std::fabs(std::stod(row.Fields[2]) - truth.ElevationDeg), 0.01);
                pointed.push_back(row.Utc);
            } else if (row.Fields[7][0] == 'F') {
                EXPECT_EQ(row.Fields[6], "RPRT 0");
                const double expected = 10368e6 * (1.0 - 2.0 * truth.RangeRateKmPerS / tracking::SpeedOfLightKmPerS);
                EXPECT_LT(std::fabs(std::stod(row.Fields[4]) - expected), 1.0);
                tuned.push_back(row.Utc);
            }
        }
        const std::string errors = ReadFile(dir.File("err.txt"));
        if (delayMs < 1500) {
            EXPECT_GE(pointed.size(), 3u) << errors;
        } else {
            EXPECT_TRUE(pointed.empty());
            EXPECT_NE(errors.find("no reply within the timeout"), std::string::npos) << errors;
        }
        // The Doppler moves about a hertz a second here: a new receive
        // frequency every few seconds at least, the hung rotator's
        // timeout (1.5 s) and an interval (1 s) apart at most.
        ASSERT_GE(tuned.size(), 3u) << errors;
        for (std::size_t i = 1; i < tuned.size(); ++i) EXPECT_LT((tuned[i] - tuned[i - 1]) * 86400.0, 4.0);
    }
}

// Nothing listening: the track keeps trying and ends on time.
TEST(TrackFaults, NoDaemonListening)
{
    TemporaryDirectory dir;
    const unsigned port = FreePort();
    Child track({MOONKEPLER_EPHEM_EXE, "track", "--site", "-35,150", "--rotctld", "127.0.0.1:" + std::to_string(port),
                 "--clock-from", "2025-03-05T06:00:00", "--until", "2025-03-05T06:00:02"},
                dir.Path(), dir.File("log.tsv"), dir.File("err.txt"));
    ASSERT_EQ(track.Wait(10s), std::optional<int>(0));
    const std::string errors = ReadFile(dir.File("err.txt"));
    EXPECT_NE(errors.find("cannot connect (Connection refused); trying again"), std::string::npos) << errors;
    EXPECT_EQ(ReadFile(dir.File("log.tsv")), "utc\tazimuth_deg\televation_deg\trange_rate_m_s\trx_hz\ttx_hz\treply\tcommand\n");
}

// While the Moon is down nothing is sent and no daemon is needed: a radio's
// daemon that is not there is not tried, and the track sleeps between
// intervals instead of spinning on the try it does not make.
TEST(TrackFaults, MoonDownLostDaemonsDoNotSpin)
{
    TemporaryDirectory dir;
    rusage before = {}, after = {};
    getrusage(RUSAGE_CHILDREN, &before);
    Child track({MOONKEPLER_EPHEM_EXE, "track", "--site", "-35,150", "--rotctld", "127.0.0.1:" + std::to_string(FreePort()),
                 "--rigctld", "127.0.0.1:" + std::to_string(FreePort()), "--frequency", "1296", "--clock-from",
                 "2025-03-05T16:00:00", "--until", "2025-03-05T16:00:03"},
                dir.Path(), dir.File("log.tsv"), dir.File("err.txt"));
    ASSERT_EQ(track.Wait(10s), std::optional<int>(0)) << ReadFile(dir.File("err.txt"));
    getrusage(RUSAGE_CHILDREN, &after);
    const double cpu = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) + (after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                       1e-6 * ((after.ru_utime.tv_usec - before.ru_utime.tv_usec) +
                               (after.ru_stime.tv_usec - before.ru_stime.tv_usec));
    EXPECT_LT(cpu, 1.0);  // of 3 s: a spinning loop would take all of them
    const std::string errors = ReadFile(dir.File("err.txt"));
    EXPECT_EQ(errors.find("rigctld"), std::string::npos) << errors;
}

// SIGINT and SIGTERM end the track at once, even inside the wait for a
// reply that does not come, after parking; exit status 0.
TEST(TrackFaults, SignalsEndTheTrackAndPark)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        for (const bool silentDaemon : {false, true}) {
            SCOPED_TRACE(std::to_string(signal) + (silentDaemon ? " silent daemon" : " dry run"));
            TemporaryDirectory dir;
            FakeDaemon daemon([](const std::string&) { return std::string(); });
            std::vector<std::string> argv = {MOONKEPLER_EPHEM_EXE, "track", "--site", "-35,150", "--park", "180,10",
                                             "--clock-from", "2025-03-05T06:00"};
            if (silentDaemon) {
                argv.insert(argv.end(), {"--rotctld", "127.0.0.1:" + std::to_string(daemon.Port())});
            } else {
                argv.push_back("--dry-run");
            }
            Child track(argv, dir.Path(), dir.File("log.tsv"), dir.File("err.txt"));
            std::this_thread::sleep_for(700ms);
            const Steady::time_point sent = Steady::now();
            track.Signal(signal);
            ASSERT_EQ(track.Wait(5s), std::optional<int>(0)) << ReadFile(dir.File("err.txt"));
            // Not the reply's 1.5 s timeout.
            EXPECT_LT(std::chrono::duration<double>(Steady::now() - sent).count(), 1.0);
            const std::vector<LogLine> log = ParseLog(ReadFile(dir.File("log.tsv")));
            if (silentDaemon) {
                EXPECT_TRUE(log.empty());  // nothing got through: no park either
            } else {
                ASSERT_EQ(log.size(), 2u);
                EXPECT_EQ(log.back().Fields[7], "P 180.000 10.000");
            }
        }
    }
}

// Bad command lines: exit status 2, one line naming the fault, then the
// usage; nothing on standard output.
TEST(TrackFaults, BadCommandLines)
{
    struct Case {
        std::vector<std::string> Arguments;
        const char* Message;
    };
    const std::vector<Case> cases = {
        {{}, "track needs --site LAT,LON[,HEIGHT_M]"},
        {{"--site", "52,4"}, "nothing to steer: give --rotctld, --rigctld or --dry-run"},
        {{"--site", "52"}, "option --site: '52' is not LAT,LON[,HEIGHT_M]"},
        {{"--site", "52,4", "--partner", "95,0", "--dry-run"}, "option --partner: '95,0': latitude 95"},
        {{"--site", "52,4", "--rigctld", "127.0.0.1:4532"}, "option --rigctld needs --frequency"},
        {{"--site", "52,4", "--dry-run", "--partner", "50,0"}, "option --partner needs --frequency"},
        {{"--site", "52,4", "--dry-run", "--keep", "rx"}, "option --keep needs --frequency"},
        {{"--site", "52,4", "--rotctld", "127.0.0.1"}, "option --rotctld: '127.0.0.1' is not HOST:PORT"},
        {{"--site", "52,4", "--rotctld", "127.0.0.1:0"}, "port is not a number 1..65535"},
        {{"--site", "52,4", "--rotctld", "[::1:4533"}, "expected [ADDRESS]:PORT"},
        {{"--site", "52,4", "--dry-run", "--frequency", "0"}, "option --frequency: '0' MHz"},
        {{"--site", "52,4", "--dry-run", "--frequency", "1296", "--keep", "both"}, "option --keep: 'both' is not tx, rx or moon"},
        {{"--site", "52,4", "--dry-run", "--tolerance", "-1"}, "option --tolerance: '-1'"},
        {{"--site", "52,4", "--dry-run", "--interval", "0.01"}, "option --interval: '0.01'"},
        {{"--site", "52,4", "--dry-run", "--min-elevation", "-2"}, "never points below the horizon"},
        {{"--site", "52,4", "--dry-run", "--park", "10"}, "option --park: '10' is not AZ,EL"},
        {{"--site", "52,4", "--dry-run", "--refraction", "2000,10"}, "option --refraction: '2000,10'"},
        {{"--site", "52,4", "--dry-run", "--clock-rate", "5"}, "option --clock-rate needs --clock-from"},
        {{"--site", "52,4", "--dry-run", "--clock-from", "2025-01-01", "--clock-rate", "0"}, "option --clock-rate: '0'"},
        {{"--site", "52,4", "--dry-run", "--clock-from", "2025-01-02", "--until", "2025-01-01"},
         "option --until must be after --clock-from"},
        {{"--site", "52,4", "--dry-run", "--clock-from", "12000-01-01"}, "lies outside the years 1 to 9999"},
        {{"--site", "52,4", "--dry-run", "now"}, "track takes no operand: 'now'"},
        {{"--site", "52,4", "--dry-run", "--dry-run"}, "option --dry-run given twice"},
        {{"--site", "52,4", "--dry-run", "--transverter", "10224"}, "option --transverter needs --frequency"},
        {{"--site", "52,4", "--dry-run", "--frequency", "10368", "--transverter", "0"}, "option --transverter: '0'"},
        {{"--site", "52,4", "--dry-run", "--frequency", "10368", "--transverter", "10368.5"},
         "the local oscillator lies within 1 MHz of --frequency"},
    };
    TemporaryDirectory dir;
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"track"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        std::string joined;
        for (const std::string& a : arguments) joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        const ProcessResult result = RunProcess(MOONKEPLER_EPHEM_EXE, arguments, "", dir.Path());
        EXPECT_EQ(result.ExitStatus, 2);
        EXPECT_EQ(result.Output, "");
        EXPECT_EQ(result.Errors.rfind("moonkepler-ephem: ", 0), 0u) << result.Errors;
        EXPECT_NE(result.Errors.substr(0, result.Errors.find('\n')).find(c.Message), std::string::npos) << result.Errors;
        EXPECT_NE(result.Errors.find("usage: moonkepler-ephem track"), std::string::npos);
    }
}

}  // namespace
