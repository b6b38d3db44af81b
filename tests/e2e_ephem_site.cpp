// moonkepler-ephem run as a process: the site section (--site, --frequency) against the
// tracking library, its range rate and Doppler, and its bad arguments.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "astro/Calendar.h"
#include "cli/EphemCommand.h"
#include "ephemeris/Ephemeris.h"
#include "tests/EphemCommandTest.h"
#include "tests/ProcessRunner.h"
#include "tracking/ElpMoon.h"
#include "tracking/MoonTruthSource.h"
#include "tracking/Station.h"

namespace {

using namespace ephemeris;

// The site section: after the place lines of the bodies --body names,
// unchanged, a header and one line per instant; --site alone prints the
// Moon as the station sees it and nothing else.
TEST_F(EphemCommand, SiteLinesFollowThePlacesUnchanged)
{
    struct Request {
        std::vector<std::string> Arguments;
        std::size_t Instants;
    };
    const Request requests[] = {
        {{"--body", "Moon", "2448724.5", "2025-03-01T09:00", "--", "2460000.25"}, 3},
        {{"--short", "--radians", "--body", "Moon", "--body", "Mars", "2025-03-01", "2460735.875", "1992-04-12T06:30:15"}, 3},
        {{"--moon", "series", "--body", "Sun", "31900-07-01", "0001-01-01"}, 2},
    };
    for (const auto& [request, instants] : requests) {
        std::string joined;
        for (const std::string& a : request) joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        const ProcessResult without = Run(request);
        ASSERT_EQ(without.ExitStatus, 0) << without.Errors;
        std::vector<std::string> arguments = {"--site", "52,4.5,10", "--frequency", "1296"};
        arguments.insert(arguments.end(), request.begin(), request.end());
        const ProcessResult with = Run(arguments);
        ASSERT_EQ(with.ExitStatus, 0) << with.Errors;
        EXPECT_EQ(with.Errors, "");
        ASSERT_EQ(with.Output.compare(0, without.Output.size(), without.Output), 0) << with.Output;
        const std::vector<std::string> places = Lines(without.Output), all = Lines(with.Output);
        const std::vector<std::string> site(all.begin() + static_cast<long>(places.size()), all.end());
        ASSERT_EQ(site.size(), instants + 1) << with.Output;
        const bool radians = request[1] == "--radians";
        EXPECT_EQ(site[0], radians ? "jd utc body azimuth_rad elevation_rad range_km range_rate_m_s doppler_hz"
                                   : "jd utc body azimuth_deg elevation_deg range_km range_rate_m_s doppler_hz");
        const std::size_t perInstant = (places.size() - 1) / instants;
        for (std::size_t k = 0; k < instants; ++k) {
            const std::vector<std::string> f = Fields(site[k + 1]);
            ASSERT_EQ(f.size(), 8u) << site[k + 1];
            EXPECT_EQ(f[0], Fields(places[1 + k * perInstant])[0]);  // the instant as the places write it
            EXPECT_EQ(f[1].substr(f[1].size() - 9, 1), "T") << f[1];  // UTC, ...Thh:mm:ss
            EXPECT_EQ(f[2], "Moon");
        }
    }
    // --site alone: the site section only; without --frequency no Doppler column.
    const ProcessResult alone = Run({"--site", "52,4.5", "2025-03-01T09:00"});
    ASSERT_EQ(alone.ExitStatus, 0) << alone.Errors;
    const std::vector<std::string> lines = Lines(alone.Output);
    ASSERT_EQ(lines.size(), 2u) << alone.Output;
    EXPECT_EQ(lines[0], "jd utc body azimuth_deg elevation_deg range_km range_rate_m_s");
    EXPECT_EQ(lines[1].rfind("2460735.875000 2025-03-01T09:00:00 Moon ", 0), 0u) << lines[1];
    EXPECT_EQ(Fields(lines[1]).size(), 7u) << lines[1];
}

// With --radians every value reads back as the library computes it.
TEST_F(EphemCommand, SiteLinesMatchTheLibrary)
{
    const tracking::Station station{-33.9, 18.4, 1000.0};
    for (const tracking::MoonTheory theory : {tracking::MoonTheory::Series, tracking::MoonTheory::Elp}) {
        SCOPED_TRACE(tracking::MoonTheoryKeyword(theory));
        const ProcessResult result =
            Run({"--radians", "--body", "Moon", "--moon", tracking::MoonTheoryKeyword(theory), "--site=-33.9,18.4,1000",
                 "--frequency=10368", "2025-03-01T09:00", "2460000.25"});
        ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
        const std::vector<std::string> lines = Lines(result.Output);
        ASSERT_EQ(lines.size(), 6u) << result.Output;
        const double instants[] = {2460735.875, 2460000.25};
        constexpr double RadiansPerDegree = 3.14159265358979323846 / 180.0;
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(lines[4 + k]);
            const std::vector<std::string> f = Fields(lines[4 + k]);
            ASSERT_EQ(f.size(), 8u);
            const tracking::TopocentricView view = cli::MoonFromSite(instants[k], station, theory);
            EXPECT_EQ(std::strtod(f[0].c_str(), nullptr), instants[k]);
            EXPECT_NEAR(std::strtod(f[3].c_str(), nullptr), view.AzimuthDeg * RadiansPerDegree, 1e-15);  // rad
            EXPECT_NEAR(std::strtod(f[4].c_str(), nullptr), view.ElevationDeg * RadiansPerDegree, 1e-15);
            EXPECT_EQ(std::strtod(f[5].c_str(), nullptr), view.RangeKm);
            EXPECT_EQ(std::strtod(f[6].c_str(), nullptr), view.RangeRateKmPerS * 1000.0);  // m/s
            EXPECT_EQ(std::strtod(f[7].c_str(), nullptr), tracking::EchoDopplerHz(10368e6, view.RangeRateKmPerS));
        }
    }
}

// The printed range rate is the change of the printed range, 10 s either
// side: the Moon's velocity (a central difference of its positions) and the
// station's turning both count. One instant has a leap second inside the
// Moon's +-60 s (2016-12-31T23:59:60): there 121 s of TT pass.
TEST_F(EphemCommand, SiteRangeRateIsTheChangeOfTheRange)
{
    struct Case {
        const char* Site;
        const char* Before;
        const char* At;
        const char* After;
    };
    const Case cases[] = {
        {"52,4.5", "2025-03-01T08:59:50", "2025-03-01T09:00:00", "2025-03-01T09:00:10"},
        {"-89.5,100,2835", "2025-03-10T12:00:00", "2025-03-10T12:00:10", "2025-03-10T12:00:20"},
        {"0,180,5000", "2016-12-31T23:59:20", "2016-12-31T23:59:30", "2016-12-31T23:59:40"},
        {"40,-75", "2016-12-31T23:59:20", "2016-12-31T23:59:30", "2016-12-31T23:59:40"},
    };
    for (const Case& c : cases) {
        for (const char* moon : {"series", "elp"}) {
            SCOPED_TRACE(std::string(c.Site) + " at " + c.At + ", " + moon);
            const ProcessResult result =
                Run({"--radians", "--body", "Moon", "--moon", moon, "--site", c.Site, c.Before, c.At, c.After});
            ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
            const std::vector<std::string> lines = Lines(result.Output);
            ASSERT_EQ(lines.size(), 8u) << result.Output;
            double jd[3], range[3], rate[3];
            for (int k = 0; k < 3; ++k) {
                const std::vector<std::string> f = Fields(lines[5 + k]);
                ASSERT_EQ(f.size(), 7u) << lines[5 + k];
                jd[k] = std::strtod(f[0].c_str(), nullptr);
                range[k] = std::strtod(f[5].c_str(), nullptr);
                rate[k] = std::strtod(f[6].c_str(), nullptr) / 1000.0;  // km/s
            }
            // km/s: 0.1 mm/s. The difference over the 20 s between the Julian
            // Days as written agrees to 5e-9 km/s; a velocity half a second off
            // the instant is 1.3e-6 km/s off.
            EXPECT_NEAR(rate[1], (range[2] - range[0]) / ((jd[2] - jd[0]) * 86400.0), 1e-7);
        }
    }
}

// A rising Moon approaches and its echo comes back higher; a setting Moon
// recedes and its echo comes back lower.
TEST_F(EphemCommand, SiteDopplerSign)
{
    // From 52 N, 4.5 E on 2025 March 1: in the east at 9h, in the west at 18h.
    const ProcessResult result = Run({"--body", "Moon", "--site", "52,4.5", "--frequency", "1296",
                                      "2025-03-01T09:00", "2025-03-01T18:00"});
    ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
    const std::vector<std::string> lines = Lines(result.Output);
    ASSERT_EQ(lines.size(), 6u) << result.Output;
    const std::vector<std::string> rising = Fields(lines[4]), setting = Fields(lines[5]);
    ASSERT_EQ(rising.size(), 8u);
    ASSERT_EQ(setting.size(), 8u);
    EXPECT_LT(std::strtod(rising[3].c_str(), nullptr), 180.0) << lines[4];  // azimuth: east
    EXPECT_LT(std::strtod(rising[6].c_str(), nullptr), 0.0) << lines[4];    // range rate
    EXPECT_GT(std::strtod(rising[7].c_str(), nullptr), 0.0) << lines[4];    // Doppler
    EXPECT_GT(std::strtod(setting[3].c_str(), nullptr), 180.0) << lines[5];
    EXPECT_GT(std::strtod(setting[6].c_str(), nullptr), 0.0) << lines[5];
    EXPECT_LT(std::strtod(setting[7].c_str(), nullptr), 0.0) << lines[5];
    // -2 f rdot / c from the printed range rate (m/s), within its rounding
    // (0.5 mm/s is 4.3e-3 Hz at 1296 MHz) and the offset's own (0.05 Hz).
    for (const auto& f : {rising, setting}) {
        const double rdot = std::strtod(f[6].c_str(), nullptr);
        EXPECT_NEAR(std::strtod(f[7].c_str(), nullptr), -2.0 * 1296e6 * rdot / 299792458.0, 0.06);
    }
}

TEST_F(EphemCommand, BadSiteOrFrequencyGiveStatus2)
{
    struct Case {
        std::vector<std::string> Arguments;
        std::string Named;  // what the message line must contain
    };
    const Case cases[] = {
        // Outside the bounds.
        {{"--site", "90.000001,0", "2451545"}, "latitude"},
        {{"--site", "-91,0", "2451545"}, "latitude"},
        {{"--site", "0,360.5", "2451545"}, "longitude"},
        {{"--site", "0,-361", "2451545"}, "longitude"},
        {{"--site", "0,0,-500.5", "2451545"}, "height"},
        {{"--site", "0,0,10000.01", "2451545"}, "height"},
        {{"--site=52,4,20000", "2451545"}, "height"},
        // Malformed lists.
        {{"--site", "", "2451545"}, "''"},
        {{"--site", ",", "2451545"}, "','"},
        {{"--site", "52", "2451545"}, "'52'"},
        {{"--site", "52,", "2451545"}, "'52,'"},
        {{"--site", ",4", "2451545"}, "',4'"},
        {{"--site", "52,,4", "2451545"}, "'52,,4'"},
        {{"--site", "52,4,", "2451545"}, "'52,4,'"},
        {{"--site", "52,4,10,", "2451545"}, "'52,4,10,'"},
        {{"--site", "52,4,10,5", "2451545"}, "'52,4,10,5'"},
        {{"--site", "52,4x", "2451545"}, "'52,4x'"},
        {{"--site", "52,4,10m", "2451545"}, "'52,4,10m'"},
        {{"--site", "52,4 ", "2451545"}, "'52,4 '"},
        {{"--site", " 52,4", "2451545"}, "' 52,4'"},
        {{"--site", "52;4", "2451545"}, "'52;4'"},
        {{"--site", "nan,4", "2451545"}, "'nan,4'"},
        {{"--site", "NaN,4", "2451545"}, "'NaN,4'"},
        {{"--site", "52,inf", "2451545"}, "'52,inf'"},
        {{"--site", "52,4,-inf", "2451545"}, "'52,4,-inf'"},
        {{"--site", "5e1,4", "2451545"}, "'5e1,4'"},
        {{"--site", "0x10,4", "2451545"}, "'0x10,4'"},
        {{"--site", "52.1.2,4", "2451545"}, "'52.1.2,4'"},
        {{"2451545", "--site"}, "--site"},
        {{"--site", "0,0", "--site", "1,1", "2451545"}, "--site"},
        {{"--site=", "2451545"}, "--site"},
        // Frequencies.
        {{"--site", "0,0", "--frequency", "0", "2451545"}, "--frequency"},
        {{"--site", "0,0", "--frequency", "-1296", "2451545"}, "--frequency"},
        {{"--site", "0,0", "--frequency", "300000.001", "2451545"}, "--frequency"},
        {{"--site", "0,0", "--frequency", "nan", "2451545"}, "--frequency"},
        {{"--site", "0,0", "--frequency", "inf", "2451545"}, "--frequency"},
        {{"--site", "0,0", "--frequency", "", "2451545"}, "--frequency"},
        {{"--site", "0,0", "--frequency", "1.296e3", "2451545"}, "--frequency"},
        {{"--site", "0,0", "--frequency", "1296MHz", "2451545"}, "--frequency"},
        {{"--site", "0,0", "--frequency=0", "2451545"}, "--frequency"},
        {{"--site", "0,0", "2451545", "--frequency"}, "--frequency"},
        {{"--site", "0,0", "--frequency", "1296", "--frequency", "2304", "2451545"}, "--frequency"},
        {{"--frequency", "1296", "2451545"}, "--frequency needs --site"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.Arguments) joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        const ProcessResult result = Run(c.Arguments);
        EXPECT_EQ(result.ExitStatus, 2);
        EXPECT_EQ(result.Output, "");
        const std::vector<std::string> lines = Lines(result.Errors);
        ASSERT_GE(lines.size(), 2u) << result.Errors;
        EXPECT_EQ(lines[0].rfind("moonkepler-ephem: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.Named), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.Arguments[0].rfind("--frequency", 0) == 0 || c.Named.find("frequency") != std::string::npos
                                    ? "--frequency"
                                    : "--site"),
                  std::string::npos)
            << lines[0];
        ASSERT_EQ(lines.size(), 2u) << result.Errors;
        EXPECT_EQ(lines[1], "Try 'moonkepler-ephem --help'.");
    }
    // The edges are accepted.
    const std::vector<std::vector<std::string>> accepted = {
        {"--site", "90,360,10000", "--frequency", "300000", "2451545"},
        {"--site=-90,-360,-500", "--frequency=0.001", "2451545"},
        {"--site", "+52.0,-.5", "2451545"},
    };
    for (const auto& arguments : accepted) {
        SCOPED_TRACE(arguments[1]);
        const ProcessResult result = Run(arguments);
        EXPECT_EQ(result.ExitStatus, 0) << result.Errors;
        EXPECT_EQ(result.Errors, "");
    }
}

}  // namespace
