// moonkepler-ephem track --dry-run: the commands without a daemon; their
// Doppler against DE405 computed apart (tests/track_doppler_de405.py);
// nothing for a Moon below the horizon; refraction.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "steering/Pointing.h"
#include "tests/ProcessRunner.h"
#include "tests/TrackTest.h"

namespace {

using namespace tracktest;
using namespace std::chrono_literals;

ProcessResult DryRun(const TemporaryDirectory& dir, std::vector<std::string> options)
{
    std::vector<std::string> arguments = {"track", "--dry-run"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunProcess(MOONKEPLER_EPHEM_EXE, arguments, "", dir.Path());
}

// Ten simulated minutes of own echoes and of a contact, either frequency
// kept: every frequency sent lies within 1 Hz of DE405's at the instant
// logged (the whole hertz: 0.5 Hz of rounding; ELP and DE405 differ by 0.03 Hz).
TEST(TrackDryRun, DopplerAgreesWithDe405)
{
    struct Case {
        const char* Keep;
        const char* Partner;  // "" for echoes
        const char* MegaHertz;
    };
    const Case cases[] = {
        {"tx", "", "10368"}, {"rx", "", "10368"}, {"tx", "21,-158,100", "10368"},
        {"rx", "21,-158,100", "10368"}, {"moon", "21,-158,100", "10368"}, {"tx", "", "1296.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Keep) + " " + c.Partner + " " + c.MegaHertz);
        TemporaryDirectory dir;
        std::vector<std::string> options = {"--site", "-35,150,20", "--frequency", c.MegaHertz, "--keep", c.Keep,
                                            "--clock-from", "2025-03-05T06:00", "--clock-rate", "600",
                                            "--until", "2025-03-05T06:10"};
        if (*c.Partner) {
            options.push_back("--partner");
            options.push_back(c.Partner);
        }
        const ProcessResult run = DryRun(dir, options);
        ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
        const std::vector<LogLine> log = ParseLog(run.Output);
        // The instants and frequencies the radio was sent.
        std::ostringstream input;
        input.precision(17);
        std::vector<const LogLine*> tuned;
        for (const LogLine& row : log) {
            EXPECT_EQ(row.Fields[6], "");  // no daemon, no reply
            if (row.Fields[7][0] != 'F' && row.Fields[7][0] != 'I') continue;
            tuned.push_back(&row);
            input << row.Utc << " " << std::stod(c.MegaHertz) * 1e6 << " " << c.Keep << " -35 150 20";
            if (*c.Partner) input << " 21 -158 100";
            input << "\n";
        }
        ASSERT_GE(tuned.size(), 50u);
        // Each frequency only when its whole hertz change; the kept one once.
        std::map<char, std::vector<std::string>> sent;
        for (const LogLine* row : tuned) sent[row->Fields[7][0]].push_back(row->Fields[7]);
        for (const auto& [kind, commands] : sent) {
            for (std::size_t i = 1; i < commands.size(); ++i) EXPECT_NE(commands[i], commands[i - 1]);
        }
        if (std::string(c.Keep) != "moon") {
            EXPECT_EQ(sent[std::string(c.Keep) == "tx" ? 'I' : 'F'].size(), 1u);
        }
        WriteFile(dir.File("instants.txt"), input.str());
        const ProcessResult reference = RunProcess(
            SYSTEM_PYTHON, {DOPPLER_DE405_SCRIPT, dir.File("instants.txt"), DE405_MODULE_DIR}, "", dir.Path());
        ASSERT_EQ(reference.ExitStatus, 0) << reference.Errors;
        std::istringstream expected(reference.Output);
        double worst = 0.0;
        for (const LogLine* row : tuned) {
            double rx = 0.0, tx = 0.0;
            ASSERT_TRUE(expected >> rx >> tx);
            const bool receive = row->Fields[7][0] == 'F';
            const double sent = std::stod(row->Fields[receive ? 4 : 5]);
            worst = std::fmax(worst, std::fabs(sent - (receive ? rx : tx)));
        }
        EXPECT_LT(worst, 1.0);
        std::printf("%s %s %s MHz: %zu frequency commands, at most %.3f Hz from DE405\n", c.Keep,
                    *c.Partner ? "contact" : "echo", c.MegaHertz, tuned.size(), worst);
    }
}

// A Moon below the horizon gets no command; --park is sent once as it stays
// down; with the Moon up, the refracted elevation is pointed at.
TEST(TrackDryRun, HorizonParkAndRefraction)
{
    TemporaryDirectory dir;
    const std::string header = "utc\tazimuth_deg\televation_deg\trange_rate_m_s\trx_hz\ttx_hz\treply\tcommand\n";
    // 35 S, 150 E at 16h UTC: the Moon 50 deg below the horizon.
    const std::vector<std::string> down = {"--site", "-35,150", "--frequency", "1296", "--clock-from",
                                           "2025-03-05T16:00", "--clock-rate", "600", "--until", "2025-03-05T16:05"};
    const ProcessResult quiet = DryRun(dir, down);
    ASSERT_EQ(quiet.ExitStatus, 0) << quiet.Errors;
    EXPECT_EQ(quiet.Output, header);
    std::vector<std::string> parking = down;
    parking.insert(parking.end(), {"--park", "180,10"});
    const ProcessResult parked = DryRun(dir, parking);
    ASSERT_EQ(parked.ExitStatus, 0) << parked.Errors;
    const std::vector<LogLine> rows = ParseLog(parked.Output);
    ASSERT_EQ(rows.size(), 1u) << parked.Output;
    EXPECT_EQ(rows[0].Fields[7], "P 180.000 10.000");

    // Low in the west at 11:20 (about 1.5 deg): the refraction of 10 C and
    // 1010 hPa raises it by about 0.36 deg.
    const tracking::Station site{-35.0, 150.0, 0.0};
    const ProcessResult refracted = DryRun(dir, {"--site", "-35,150", "--refraction", "standard", "--clock-from",
                                                 "2025-03-05T11:20", "--until", "2025-03-05T11:20:01"});
    ASSERT_EQ(refracted.ExitStatus, 0) << refracted.Errors;
    const std::vector<LogLine> pointed = ParseLog(refracted.Output);
    ASSERT_EQ(pointed.size(), 1u) << refracted.Output;
    const tracking::TopocentricView truth = Truth(site, pointed[0].Utc);
    const double refraction = steering::RefractionDeg(truth.ElevationDeg, steering::Air{});
    EXPECT_GT(refraction, 0.2);
    EXPECT_NEAR(std::stod(pointed[0].Fields[2]), truth.ElevationDeg + refraction, 0.002);
    EXPECT_NEAR(std::stod(pointed[0].Fields[1]), truth.AzimuthDeg, 0.002);
}

// The Moon setting through --min-elevation (5 deg near 11:00 UTC at 35 S
// 150 E): pointing and tuning until the last interval above it, each
// command's Moon at or above it, then the park once, and nothing after.
TEST(TrackDryRun, SettingThroughTheMinimumElevation)
{
    TemporaryDirectory dir;
    const tracking::Station site{-35.0, 150.0, 0.0};
    const ProcessResult run =
        DryRun(dir, {"--site", "-35,150", "--frequency", "1296", "--min-elevation", "5", "--park", "180,10",
                     "--clock-from", "2025-03-05T10:55", "--clock-rate", "300", "--until", "2025-03-05T11:05"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    const std::vector<LogLine> log = ParseLog(run.Output);
    std::size_t park = log.size();
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].Fields[7] == "P 180.000 10.000") {
            EXPECT_EQ(park, log.size()) << "parked twice";
            park = i;
            continue;
        }
        SCOPED_TRACE(log[i].Fields[0] + " " + log[i].Fields[7]);
        EXPECT_EQ(park, log.size()) << "a command after the park";
        EXPECT_GE(Truth(site, log[i].Utc).ElevationDeg, 5.0);
    }
    ASSERT_LT(park, log.size()) << run.Output;
    ASSERT_GT(park, 0u);
    // Parked within an interval of the clock (1 s, and the time a look takes) of the crossing.
    EXPECT_LT(Truth(site, log[park].Utc).ElevationDeg, 5.0);
    EXPECT_GE(Truth(site, log[park].Utc - 1.5 / 86400.0).ElevationDeg, 5.0);
}

// Behind a transverter the radio is sent the distance of each antenna
// frequency from the local oscillator, below it or above it, in whole
// hertz; the log keeps the antenna's.
TEST(TrackDryRun, Transverter)
{
    TemporaryDirectory dir;
    struct Case {
        const char* Oscillator;
        long long OscillatorHz;
    };
    for (const Case c : {Case{"10224", 10224000000LL}, Case{"10512.0005", 10512000500LL}}) {
        SCOPED_TRACE(c.Oscillator);
        const ProcessResult run =
            DryRun(dir, {"--site", "-35,150", "--frequency", "10368.1", "--transverter", c.Oscillator, "--clock-from",
                         "2025-03-05T06:00", "--clock-rate", "600", "--until", "2025-03-05T06:05"});
        ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
        std::size_t tuned = 0;
        for (const LogLine& row : ParseLog(run.Output)) {
            const char kind = row.Fields[7][0];
            if (kind != 'F' && kind != 'I') continue;
            const long long antenna = std::stoll(row.Fields[kind == 'F' ? 4 : 5]);
            EXPECT_EQ(row.Fields[7].substr(2), std::to_string(std::llabs(antenna - c.OscillatorHz))) << row.Fields[7];
            ++tuned;
        }
        EXPECT_GE(tuned, 50u);
    }
}

// --help: the usage on standard output, exit status 0; the other outputs of
// moonkepler-ephem do not know the subcommand.
TEST(TrackDryRun, Help)
{
    TemporaryDirectory dir;
    const ProcessResult help = RunProcess(MOONKEPLER_EPHEM_EXE, {"track", "--help"}, "", dir.Path());
    EXPECT_EQ(help.ExitStatus, 0);
    EXPECT_EQ(help.Output.rfind("usage: moonkepler-ephem track --site", 0), 0u) << help.Output;
    EXPECT_EQ(help.Errors, "");
}

}  // namespace
