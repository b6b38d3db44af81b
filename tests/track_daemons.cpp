// moonkepler-ephem track against Hamlib's dummy rotator and radio (rotctld
// and rigctld, model 1) on loopback ports of the test's own: a rehearsed
// pass on the simulated clock, watched by a second client; the azimuth path
// through the rotator's stops; the daemons killed and started again
// mid-pass.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/ProcessRunner.h"
#include "tests/TrackTest.h"

namespace {

using namespace tracktest;
using namespace std::chrono_literals;

// Seen from 35 S, 150 E on 2025-03-05 the Moon crosses north (azimuth 0)
// near 07:00 UTC at about 30 deg elevation: a pass through the stop of a
// rotator whose travel starts at north.
const tracking::Station Site{-35.0, 150.0, 0.0};
const char* const SiteText = "-35,150";
constexpr double FrequencyHz = 10368e6;

std::vector<std::string> TrackArguments(std::vector<std::string> options)
{
    std::vector<std::string> argv = {MOONKEPLER_EPHEM_EXE, "track", "--site", SiteText};
    argv.insert(argv.end(), options.begin(), options.end());
    return argv;
}

// Every pointing command within 0.01 deg of the truth at the instant it is
// sent, every frequency command within 1 Hz of the truth's Doppler;
// returns the rows of the pointing commands.
std::vector<LogLine> CheckCommands(const std::vector<LogLine>& log)
{
    std::vector<LogLine> pointing;
    for (const LogLine& row : log) {
        SCOPED_TRACE(row.Fields[0] + " " + row.Fields[7]);
        EXPECT_EQ(row.Fields[6], "RPRT 0");
        const tracking::TopocentricView truth = Truth(Site, row.Utc);
        if (row.Fields[7][0] == 'P') {
            EXPECT_LT(std::fabs(Wrap180(std::stod(row.Fields[1]) - truth.AzimuthDeg)), 0.01);
            EXPECT_LT(std::fabs(std::stod(row.Fields[2]) - truth.ElevationDeg), 0.01);
            pointing.push_back(row);
        } else if (row.Fields[7][0] == 'F') {
            const double expected = FrequencyHz * (1.0 - 2.0 * truth.RangeRateKmPerS / tracking::SpeedOfLightKmPerS);
            EXPECT_LT(std::fabs(std::stod(row.Fields[4]) - expected), 1.0);
        } else if (row.Fields[7][0] == 'I') {
            EXPECT_EQ(row.Fields[5], "10368000000");
        }
    }
    return pointing;
}

// A pass of four simulated minutes at 20 times real time: every command
// checked against the truth; a second client polling ;p and ;f sees the
// rotator stay within the tolerance of the Moon once it has caught up, and
// the radio on the frequencies sent for the echo's Doppler.
TEST(TrackDaemons, RehearsedPassFollowsTheMoonAndItsDoppler)
{
    TemporaryDirectory dir;
    const unsigned rotPort = FreePort(), rigPort = FreePort();
    Daemon rotator("rotctld", rotPort, dir.Path()), radio("rigctld", rigPort, dir.Path());
    ASSERT_TRUE(rotator.Ok() && radio.Ok());
    constexpr double Rate = 20.0, Tolerance = 0.1;
    Poller position(rotPort, "p", 50ms), frequency(rigPort, "f", 100ms);
    Child track(TrackArguments({"--rotctld", "127.0.0.1:" + std::to_string(rotPort), "--rigctld",
                                "127.0.0.1:" + std::to_string(rigPort), "--frequency", "10368", "--clock-from",
                                "2025-03-05T06:00", "--clock-rate", "20", "--until", "2025-03-05T06:04"}),
                dir.Path(), dir.File("log.tsv"), dir.File("err.txt"));
    // The clock of a poll, from the instant the first command's line
    // appears (looked for every 2 ms: 0.04 s of the clock, 0.0002 deg).
    Steady::time_point firstSeen = Steady::now();
    const Steady::time_point giveUp = firstSeen + 20s;
    while (ParseLog(ReadFile(dir.File("log.tsv"))).empty() && Steady::now() < giveUp) {
        firstSeen = Steady::now();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(track.Wait(40s), std::optional<int>(0)) << ReadFile(dir.File("err.txt"));
    const std::vector<LogLine> log = ParseLog(ReadFile(dir.File("log.tsv")));
    const std::vector<LogLine> pointing = CheckCommands(log);
    EXPECT_GE(pointing.size(), 5u);
    std::size_t tuned = 0;
    for (const LogLine& row : log) tuned += row.Fields[7][0] == 'F';
    EXPECT_GE(tuned, 100u);

    auto simulated = [&](Steady::time_point at) {
        return log.front().Utc + Rate * std::chrono::duration<double>(at - firstSeen).count() / 86400.0;
    };
    bool caughtUp = false;
    double worstBehind = 0.0;
    std::size_t after = 0;
    for (const Poller::Sample& sample : position.Samples()) {
        const auto az = FieldValue(sample.Reply, "Azimuth"), el = FieldValue(sample.Reply, "Elevation");
        ASSERT_TRUE(az && el) << sample.Reply;
        const double utc = simulated(sample.At);
        if (utc > log.back().Utc) break;
        const tracking::TopocentricView truth = Truth(Site, utc);
        const double behind = std::fmax(std::fabs(Wrap180(*az - truth.AzimuthDeg)), std::fabs(*el - truth.ElevationDeg));
        if (!caughtUp && behind <= Tolerance) caughtUp = true;
        if (caughtUp) {
            worstBehind = std::fmax(worstBehind, behind);
            ++after;
        }
    }
    EXPECT_TRUE(caughtUp);
    EXPECT_GE(after, 50u);
    // The poll shows two decimals (0.005 deg) of a position read a moment
    // before the clock's instant of the poll.
    EXPECT_LE(worstBehind, Tolerance + 0.01);
    std::printf("rotator behind the Moon after catching up: %.4f deg at most over %zu polls\n", worstBehind, after);

    // The radio holds what it was last sent: every frequency a second
    // client reads is one of the receive frequencies logged (each within
    // 1 Hz of the Doppler when it was sent), and it follows them.
    std::set<long long> logged, heard;
    for (const LogLine& row : log) {
        if (row.Fields[7][0] == 'F') logged.insert(std::stoll(row.Fields[4]));
    }
    for (const Poller::Sample& sample : frequency.Samples()) {
        const auto hz = FieldValue(sample.Reply, "Frequency");
        ASSERT_TRUE(hz) << sample.Reply;
        if (*hz == 145000000.0) continue;  // before the first command
        const long long value = std::llround(*hz);
        EXPECT_EQ(logged.count(value), 1u) << value;
        heard.insert(value);
    }
    EXPECT_GE(heard.size(), 20u);
}

// The azimuth path: a pass through north is followed inside the travel the
// rotator reports, never through its stop; a travel it does not fit swings
// once, and says so.
TEST(TrackDaemons, AzimuthPathStaysInsideTheTravel)
{
    struct Case {
        const char* Travel;
        double Low, High;  // where every azimuth sent lies
        bool Fits;
    };
    const Case cases[] = {
        {"min_az=0,max_az=450", 300.0, 450.0, true},
        {"min_az=-180,max_az=180", -60.0, 60.0, true},
        {"min_az=0,max_az=360", 0.0, 360.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Travel);
        TemporaryDirectory dir;
        const unsigned port = FreePort();
        Daemon rotator("rotctld", port, dir.Path(), {"-C", c.Travel});
        ASSERT_TRUE(rotator.Ok());
        Child track(TrackArguments({"--rotctld", "127.0.0.1:" + std::to_string(port), "--tolerance", "0.5",
                                    "--clock-from", "2025-03-05T06:20", "--clock-rate", "1000", "--until",
                                    "2025-03-05T07:00"}),
                    dir.Path(), dir.File("log.tsv"), dir.File("err.txt"));
        ASSERT_EQ(track.Wait(30s), std::optional<int>(0)) << ReadFile(dir.File("err.txt"));
        const std::vector<LogLine> pointing = CheckCommands(ParseLog(ReadFile(dir.File("log.tsv"))));
        ASSERT_GE(pointing.size(), 10u);
        int swings = 0;
        for (std::size_t i = 0; i < pointing.size(); ++i) {
            const double az = std::stod(pointing[i].Fields[1]);
            EXPECT_GE(az, c.Low);
            EXPECT_LE(az, c.High);
            if (i > 0 && std::fabs(az - std::stod(pointing[i - 1].Fields[1])) > 5.0) ++swings;
        }
        const std::string errors = ReadFile(dir.File("err.txt"));
        EXPECT_EQ(swings, c.Fits ? 0 : 1);
        EXPECT_EQ(errors.find("does not fit") != std::string::npos, !c.Fits) << errors;
    }
}

// Both daemons killed mid-pass and started again on their ports: the track
// goes on, and the new daemons are under control within 5 s of listening
// (the rotator off its start at 0,0, the radio off its 145 MHz); SIGTERM
// then ends the track with the park position.
TEST(TrackDaemons, RestartedDaemonsAreBackUnderControl)
{
    TemporaryDirectory dir;
    const unsigned rotPort = FreePort(), rigPort = FreePort();
    std::optional<Daemon> rotator(std::in_place, "rotctld", rotPort, dir.Path());
    std::optional<Daemon> radio(std::in_place, "rigctld", rigPort, dir.Path());
    ASSERT_TRUE(rotator->Ok() && radio->Ok());
    Child track(TrackArguments({"--rotctld", "127.0.0.1:" + std::to_string(rotPort), "--rigctld",
                                "127.0.0.1:" + std::to_string(rigPort), "--frequency", "10368", "--park", "180,10",
                                "--clock-from", "2025-03-05T06:00", "--clock-rate", "10"}),
                dir.Path(), dir.File("log.tsv"), dir.File("err.txt"));
    std::this_thread::sleep_for(2s);
    rotator->Kill();
    radio->Kill();
    std::this_thread::sleep_for(1500ms);
    rotator.emplace("rotctld", rotPort, dir.Path());
    radio.emplace("rigctld", rigPort, dir.Path());
    const Steady::time_point listening = Steady::now();
    ASSERT_TRUE(rotator->Ok() && radio->Ok());
    std::optional<double> rotatorBack, radioBack;
    const int rot = ConnectLoopback(rotPort), rig = ConnectLoopback(rigPort);
    while (Steady::now() < listening + 10s && !(rotatorBack && radioBack)) {
        const double elapsed = std::chrono::duration<double>(Steady::now() - listening).count();
        const std::string p = AskLine(rot, "p"), f = AskLine(rig, "f");
        if (!rotatorBack && FieldValue(p, "Azimuth").value_or(0.0) != 0.0) rotatorBack = elapsed;
        if (!radioBack && FieldValue(f, "Frequency").value_or(145e6) != 145e6) radioBack = elapsed;
        std::this_thread::sleep_for(50ms);
    }
    ::close(rot);
    ::close(rig);
    ASSERT_TRUE(rotatorBack && radioBack);
    EXPECT_LT(*rotatorBack, 5.0);
    EXPECT_LT(*radioBack, 5.0);
    std::printf("back under control after the restart: rotator %.2f s, radio %.2f s\n", *rotatorBack, *radioBack);
    std::this_thread::sleep_for(500ms);
    track.Signal(SIGTERM);
    ASSERT_EQ(track.Wait(10s), std::optional<int>(0)) << ReadFile(dir.File("err.txt"));
    const std::string errors = ReadFile(dir.File("err.txt"));
    EXPECT_NE(errors.find("rotctld 127.0.0.1:" + std::to_string(rotPort) + ": connected again"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("rigctld 127.0.0.1:" + std::to_string(rigPort) + ": connected again"), std::string::npos)
        << errors;
    const std::vector<LogLine> log = ParseLog(ReadFile(dir.File("log.tsv")));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().Fields[7], "P 180.000 10.000");
    EXPECT_EQ(log.back().Fields[6], "RPRT 0");
}

// Both daemons stopped (SIGSTOP) mid-pass for 4 s, so that they take
// connections and answer nothing, then let go on: the track times out,
// tries again, and has each back under control, a command answered
// RPRT 0, within 5 s of their going on.
TEST(TrackDaemons, HungDaemonsAreBackUnderControl)
{
    TemporaryDirectory dir;
    const unsigned rotPort = FreePort(), rigPort = FreePort();
    Daemon rotator("rotctld", rotPort, dir.Path()), radio("rigctld", rigPort, dir.Path());
    ASSERT_TRUE(rotator.Ok() && radio.Ok());
    Child track(TrackArguments({"--rotctld", "127.0.0.1:" + std::to_string(rotPort), "--rigctld",
                                "127.0.0.1:" + std::to_string(rigPort), "--frequency", "10368", "--clock-from",
                                "2025-03-05T06:00", "--clock-rate", "10"}),
                dir.Path(), dir.File("log.tsv"), dir.File("err.txt"));
    std::this_thread::sleep_for(2s);
    rotator.Signal(SIGSTOP);
    radio.Signal(SIGSTOP);
    std::this_thread::sleep_for(4s);
    const std::size_t before = ParseLog(ReadFile(dir.File("log.tsv"))).size();
    rotator.Signal(SIGCONT);
    radio.Signal(SIGCONT);
    const Steady::time_point resumed = Steady::now();
    std::optional<double> rotatorBack, radioBack;
    while (Steady::now() < resumed + 10s && !(rotatorBack && radioBack)) {
        const double elapsed = std::chrono::duration<double>(Steady::now() - resumed).count();
        const std::vector<LogLine> log = ParseLog(ReadFile(dir.File("log.tsv")));
        for (std::size_t i = before; i < log.size(); ++i) {
            if (log[i].Fields.size() < 8 || log[i].Fields[6] != "RPRT 0") continue;
            if (log[i].Fields[7][0] == 'P' && !rotatorBack) rotatorBack = elapsed;
            if (log[i].Fields[7][0] == 'F' && !radioBack) radioBack = elapsed;
        }
        std::this_thread::sleep_for(20ms);
    }
    track.Signal(SIGTERM);
    ASSERT_EQ(track.Wait(10s), std::optional<int>(0)) << ReadFile(dir.File("err.txt"));
    const std::string errors = ReadFile(dir.File("err.txt"));
    ASSERT_TRUE(rotatorBack && radioBack) << errors;
    EXPECT_LT(*rotatorBack, 5.0);
    EXPECT_LT(*radioBack, 5.0);
    EXPECT_NE(errors.find("timeout (no reply within the timeout); connecting again"), std::string::npos) << errors;
    // Every command answered carries the Moon of its instant; the others
    // timed out.
    std::vector<LogLine> answered;
    for (const LogLine& row : ParseLog(ReadFile(dir.File("log.tsv")))) {
        if (row.Fields[6] == "RPRT 0") {
            answered.push_back(row);
        } else {
            EXPECT_EQ(row.Fields[6], "timeout") << row.Fields[7];
        }
    }
    CheckCommands(answered);
    std::printf("back under control after a hang: rotator %.2f s, radio %.2f s\n", *rotatorBack, *radioBack);
}

}  // namespace
