// The track's decisions and the daemons' protocol, in the process: the
// azimuth path through a rotator's travel, refraction, the frequencies of
// echoes and contacts, reply lines, endpoints and the clock's text.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Calendar.h"
#include "hamlib/Connection.h"
#include "hamlib/Devices.h"
#include "steering/Pointing.h"
#include "steering/TrackClock.h"

namespace {

using hamlib::RotatorLimits;

// Compass azimuths from `from` turning by `step` for `count` samples.
std::vector<double> Pass(double from, double step, int count)
{
    std::vector<double> azimuths;
    // The 720 keeps the sum positive, because std::fmod takes the sign of its first operand. The
    // last sample of Pass(60, -10, 13) is 60 - 120 + 720 = 660, which gives 300 and not -60.
    for (int i = 0; i < count; ++i) azimuths.push_back(std::fmod(from + step * i + 720.0, 360.0));
    return azimuths;
}

// The compass samples are unwrapped into one continuous run, and the run is shifted by whole turns
// until all of it lies within the azimuth limits. The start returned is therefore a rotator
// azimuth, which may lie past 360.
TEST(TrackPointing, PassStartKeepsThePassInsideTheTravel)
{
    struct Case {
        const char* Name;
        std::vector<double> Azimuths;
        RotatorLimits Limits;
        // Where the rotator stands now; it decides between turns when more than one holds the
        // whole pass.
        double Present;
        double Start;
        // False when no turn holds the whole pass; a start is still given then.
        bool Fits;
    };
    // The first pass runs 100 to 260: it crosses a limit of 180, and one turn less, -260 to -100,
    // crosses -180, so nothing fits. The decreasing pass runs 60 to -60 and fits 0 to 450 only one
    // turn up, from 420 to 300. The pass 10 to 19 also fits as 370 to 379, so a rotator at 0
    // starts at 10 and one at 400 starts at 370.
    const std::vector<Case> cases = {
        {"south transit, stop at south", Pass(100.0, 10.0, 17), {-180.0, 180.0, 0.0, 90.0}, 0.0, 100.0, false},
        {"south transit, stop at north", Pass(100.0, 10.0, 17), {0.0, 360.0, 0.0, 90.0}, 0.0, 100.0, true},
        {"south transit, overlap: nearest the rotator", Pass(100.0, 10.0, 17), {-180.0, 450.0, 0.0, 90.0}, 0.0, 100.0, true},
        {"north transit, stop at north: one more turn", Pass(300.0, 10.0, 13), {0.0, 450.0, 0.0, 90.0}, 0.0, 300.0, true},
        {"north transit, decreasing", Pass(60.0, -10.0, 13), {0.0, 450.0, 0.0, 90.0}, 0.0, 420.0, true},
        {"north transit, stop at south", Pass(60.0, -10.0, 13), {-180.0, 180.0, 0.0, 90.0}, 0.0, 60.0, true},
        {"overlap, rotator near north", Pass(10.0, 1.0, 10), {-180.0, 450.0, 0.0, 90.0}, 0.0, 10.0, true},
        {"overlap, rotator past north", Pass(10.0, 1.0, 10), {-180.0, 450.0, 0.0, 90.0}, 400.0, 370.0, true},
        {"a pass of one sample", {359.5}, {0.0, 450.0, 0.0, 90.0}, 350.0, 359.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const steering::PassStart start = steering::PlanPassStart(c.Azimuths, c.Limits, c.Present);
        EXPECT_EQ(start.Fits, c.Fits);
        EXPECT_DOUBLE_EQ(start.AzimuthDeg, c.Start);
    }
}

// The turn of the compass azimuth nearest the last one is taken while it lies within the limits.
// Otherwise the rotator must go the long way round to a turn that does, and Swung reports it.
TEST(TrackPointing, FollowUnwrapsNextToTheLastAzimuth)
{
    struct Case {
        double Last, Compass;
        RotatorLimits Limits;
        double Expected;
        bool Swung;
    };
    // From 359 to 1 the nearest turn is 361, two degrees on. From 449 to 90.5 it is 450.5, half a
    // degree past the limit of 450, so the answer falls back to 90.5 with Swung set.
    const Case cases[] = {
        {359.0, 1.0, {0.0, 450.0, 0.0, 90.0}, 361.0, false},
        {1.0, 359.0, {-180.0, 450.0, 0.0, 90.0}, -1.0, false},
        {1.0, 359.0, {0.0, 360.0, 0.0, 90.0}, 359.0, true},     // through the stop at north
        {179.5, 180.5, {-180.0, 180.0, 0.0, 90.0}, -179.5, true},  // through the stop at south
        {449.0, 90.5, {-180.0, 450.0, 0.0, 90.0}, 90.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Last) + " -> " + std::to_string(c.Compass));
        const steering::FollowedAzimuth followed = steering::FollowAzimuth(c.Last, c.Compass, c.Limits);
        EXPECT_DOUBLE_EQ(followed.AzimuthDeg, c.Expected);
        EXPECT_EQ(followed.Swung, c.Swung);
    }
}

TEST(TrackPointing, Refraction)
{
    // The default air is 1010 hPa and 10 C, for which the pressure and temperature factor is 1.
    const steering::Air standard;
    // Saemundsson's table values: 29' at the horizon, 5.4' at 10 deg.
    EXPECT_NEAR(steering::RefractionDeg(0.0, standard) * 60.0, 28.98, 0.01);
    EXPECT_NEAR(steering::RefractionDeg(10.0, standard) * 60.0, 5.41, 0.01);
    // Saemundsson's formula does not reach exactly zero at the zenith: it gives about -0.002 arc
    // minutes, hence a tolerance.
    EXPECT_NEAR(steering::RefractionDeg(90.0, standard), 0.0, 1e-4);
    // Below -1 deg the value is held at that of -1 deg; the formula has a pole near -5.11 deg and
    // means nothing down there.
    EXPECT_DOUBLE_EQ(steering::RefractionDeg(-30.0, standard), steering::RefractionDeg(-1.0, standard));
    // Thinner, warmer air bends less: (P / 1010) (283 / (273 + T)).
    EXPECT_NEAR(steering::RefractionDeg(5.0, {505.0, 10.0}), steering::RefractionDeg(5.0, standard) / 2.0, 1e-12);
}

// Range rates are positive when receding. Echoes and contacts depend on the sum of the two legs,
// while AtMoon uses the station's own leg alone.
TEST(TrackPointing, FrequenciesOfEchoesAndContacts)
{
    struct Case {
        const char* Name;
        steering::Keep Keep;
        double Own, Far;  // km/s
        double Rx, Tx;
    };
    const double c = 299792.458, f = 10368e6;
    // One km/s is about 34.58 kHz at 10368 MHz. The contact's legs sum to -0.2 + 0.3 = 0.1 km/s,
    // so reception falls by about 3458 Hz. With rx kept, the transmit frequency is divided by the
    // Doppler factor, so that the echo comes back on f. At the Moon the far rate of 0.3 has no
    // effect: Tx is lowered so that the signal arrives there on f.
    const Case cases[] = {
        {"echo, approaching, tx kept", steering::Keep::Transmit, -0.5, -0.5, f * (1.0 + 1.0 / c), f},
        {"echo, receding, rx kept", steering::Keep::Receive, 0.3, 0.3, f, f / (1.0 - 0.6 / c)},
        {"contact", steering::Keep::Transmit, -0.2, 0.3, f * (1.0 - 0.1 / c), f},
        {"no motion", steering::Keep::Receive, 0.0, 0.0, f, f},
        {"at the Moon, approaching", steering::Keep::AtMoon, -0.5, 0.3, f * (1.0 + 0.5 / c), f / (1.0 + 0.5 / c)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        const steering::RadioFrequencies r = steering::FrequenciesFor(f, k.Keep, k.Own, k.Far);
        // Doubles near 1e10 are about 2e-6 apart, so 1e-4 Hz leaves room for rounding.
        EXPECT_NEAR(r.ReceiveHz, k.Rx, 1e-4);
        EXPECT_NEAR(r.TransmitHz, k.Tx, 1e-4);
        EXPECT_EQ(r.ReceiveWholeHz, std::llround(k.Rx));
        EXPECT_EQ(r.TransmitWholeHz, std::llround(k.Tx));
    }
    // 1 m/s of range rate is 69 Hz of echo at 10368 MHz.
    EXPECT_NEAR(steering::FrequenciesFor(f, steering::Keep::Transmit, -0.001, -0.001).ReceiveHz - f, 69.17, 0.01);
}

// Fields are the parts between semicolons, without the closing RPRT part; a trailing semicolon
// adds none. A garbled line yields code 0 and no fields, so a caller must look at Result and not
// take code 0 for success.
TEST(TrackPointing, ReplyLines)
{
    struct Case {
        const char* Line;
        hamlib::Reply::Outcome Outcome;
        int Code;
        std::size_t Fields;
    };
    using O = hamlib::Reply::Outcome;
    const Case cases[] = {
        {"set_pos: 1 2;RPRT 0", O::Done, 0, 1},
        {"get_pos:;Azimuth: 0.60;Elevation: 0.60;RPRT 0", O::Done, 0, 3},
        {"set_pos: 400 100;RPRT -1", O::Refused, -1, 1},
        {"RPRT -11", O::Refused, -11, 0},
        {"set_freq: 0;RPRT 0;", O::Done, 0, 1},
        {"get_freq:", O::Garbled, 0, 0},
        {"RPRT", O::Garbled, 0, 0},
        {"RPRT x", O::Garbled, 0, 0},
        {"RPRT 1234567", O::Garbled, 0, 0},
        {"", O::Garbled, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        const hamlib::Reply reply = hamlib::ParseReplyLine(c.Line);
        EXPECT_EQ(reply.Result, c.Outcome);
        EXPECT_EQ(reply.Code, c.Code);
        EXPECT_EQ(reply.Fields.size(), c.Fields);
    }
    const hamlib::Reply position = hamlib::ParseReplyLine("get_pos:;Azimuth: 10.50;Elevation: -0.25;RPRT 0");
    const auto read = hamlib::ParseRotatorPosition(position);
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(read->AzimuthDeg, 10.5);
    EXPECT_DOUBLE_EQ(read->ElevationDeg, -0.25);
    EXPECT_EQ(hamlib::ParseFrequency(hamlib::ParseReplyLine("get_freq:;Frequency: 10368000000;RPRT 0")),
              std::optional<long long>(10368000000LL));
    // A well-formed reply can still hold an unusable value: the line parses as Done, and the
    // negative frequency is refused one step later.
    EXPECT_FALSE(hamlib::ParseFrequency(hamlib::ParseReplyLine("get_freq:;Frequency: -5;RPRT 0")));
}

TEST(TrackPointing, RotatorLimits)
{
    // Fields that are not limits, such as the protocol version or rot_type, are passed over.
    const char* dummy = "dump_state:;rotctld Protocol Ver: 1;Rotor Model: 1;Minimum Azimuth: -180.000000;"
                        "Maximum Azimuth: 450.000000;Minimum Elevation: 0.000000;Maximum Elevation: 90.000000;"
                        "South Zero: 0;rot_type=AzEl;done;RPRT 0";
    const auto limits = hamlib::ParseRotatorLimits(hamlib::ParseReplyLine(dummy));
    ASSERT_TRUE(limits);
    EXPECT_EQ(limits->MinAzimuthDeg, -180.0);
    EXPECT_EQ(limits->MaxAzimuthDeg, 450.0);
    EXPECT_EQ(limits->MinElevationDeg, 0.0);
    EXPECT_EQ(limits->MaxElevationDeg, 90.0);
    // All four limits are required, so one bad value refuses the whole set. In order: a limit
    // missing, text after a number, minimum above maximum, not a number, and an azimuth out of
    // range.
    for (const char* bad : {"Minimum Azimuth: 0;Maximum Azimuth: 360;Minimum Elevation: 0;RPRT 0",
                            "Minimum Azimuth: 0;Maximum Azimuth: 360x;Minimum Elevation: 0;Maximum Elevation: 90;RPRT 0",
                            "Minimum Azimuth: 360;Maximum Azimuth: 0;Minimum Elevation: 0;Maximum Elevation: 90;RPRT 0",
                            "Minimum Azimuth: 0;Maximum Azimuth: nan;Minimum Elevation: 0;Maximum Elevation: 90;RPRT 0",
                            "Minimum Azimuth: -1000;Maximum Azimuth: 0;Minimum Elevation: 0;Maximum Elevation: 90;RPRT 0"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(hamlib::ParseRotatorLimits(hamlib::ParseReplyLine(bad)));
    }
    // Three decimals are sent, and an azimuth past 360 is not reduced, since that would send the
    // rotator back a whole turn.
    EXPECT_EQ(hamlib::SetPositionCommand(361.23456, 0.0004), "P 361.235 0.000");
}

// An IPv6 address needs brackets, because without them its own colons cannot be told from the one
// before the port.
TEST(TrackPointing, Endpoints)
{
    struct Case {
        const char* Text;
        const char* Host;  // nullptr: refused
        unsigned Port;
    };
    const Case cases[] = {
        {"127.0.0.1:4533", "127.0.0.1", 4533}, {"[::1]:4532", "::1", 4532}, {"localhost:65535", "localhost", 65535},
        {"localhost", nullptr, 0},             {"h:0", nullptr, 0},        {"h:65536", nullptr, 0},
        {":4533", nullptr, 0},                 {"::1:4533", nullptr, 0},   {"[::1]4533", nullptr, 0},
        {"h:45x", nullptr, 0},                 {"h:", nullptr, 0},         {"h:99999999999", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        std::string reason;
        const auto endpoint = hamlib::ParseEndpoint(c.Text, reason);
        // On a mismatch this ends the test, so the endpoint is read below only where a host was
        // expected.
        ASSERT_EQ(endpoint.has_value(), c.Host != nullptr) << reason;
        if (!endpoint) {
            EXPECT_FALSE(reason.empty());
            continue;
        }
        EXPECT_EQ(endpoint->Host, c.Host);
        EXPECT_EQ(endpoint->Port, c.Port);
    }
}

TEST(TrackPointing, BackoffAndClockText)
{
    hamlib::Backoff backoff;
    const auto t = hamlib::Clock::now();
    EXPECT_TRUE(backoff.Due(t));
    // The wait doubles from 250 ms with each failure and stays at 2000 ms. It counts from the time
    // given to Failed, so the fixed t makes the check exact.
    const int steps[] = {250, 500, 1000, 2000, 2000};
    for (const int ms : steps) {
        backoff.Failed(t);
        EXPECT_EQ(backoff.Next() - t, std::chrono::milliseconds(ms));
    }
    backoff.Reset();
    // The last failure had put the next try at t + 2000 ms; only the reset makes it due at t
    // again.
    EXPECT_TRUE(backoff.Due(t));

    EXPECT_EQ(steering::IsoUtc(core::JulianDayAt0h(2025, 3, 1)), "2025-03-01T00:00:00.000Z");
    // 45296.789 s is 12 h 34 min 56.789 s. A double holds a present-day Julian day to about 0.04
    // ms, fine enough for the milliseconds printed.
    EXPECT_EQ(steering::IsoUtc(core::JulianDayAt0h(2025, 3, 1) + 45296.789 / 86400.0), "2025-03-01T12:34:56.789Z");
    // Within half a millisecond of midnight: the next day.
    EXPECT_EQ(steering::IsoUtc(core::JulianDayAt0h(2024, 12, 31) + (86400.0 - 0.0004) / 86400.0),
              "2025-01-01T00:00:00.000Z");
    const steering::TrackClock clock = steering::TrackClock::Simulated(2460740.0, 100.0);
    // The clock is already running when it is read: one simulated second of tolerance is 10 ms of
    // real time at this rate.
    EXPECT_NEAR(clock.NowJulianDay(), 2460740.0, 1.0 / 86400.0);
    // 100 s of the clock at 100 times real time: one real second.
    EXPECT_NEAR(std::chrono::duration<double>(clock.RealTimeOf(2460740.0 + 100.0 / 86400.0) -
                                              clock.RealTimeOf(2460740.0)).count(),
                1.0, 1e-4);
}

}  // namespace
