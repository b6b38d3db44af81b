// moonkepler-ephem run as a process: its lines against the ephemeris library
// evaluated here, the command-line errors and the checked output.

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "cli/EphemCommand.h"
#include "ephemeris/Ephemeris.h"
#include "tests/ProcessRunner.h"
#include "tracking/ElpMoon.h"
#include "tracking/Station.h"
#include "monthly/TextOutput.h"

namespace {

using namespace ephemeris;

const std::string EphemExecutable = MOONKEPLER_EPHEM_EXE;
const std::string Header = "JD body longitude latitude distance right_ascension declination";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; in >> field;) fields.push_back(field);
    return fields;
}

class EphemCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        astro::InitAstroConstants();
        InitEphemeris();
    }

    ProcessResult Run(const std::vector<std::string>& arguments, const ProcessOptions& options = {})
    {
        return RunProcess(EphemExecutable, arguments, "", directory_.Path(), options);
    }

    // The library's tables for one instant, as the program computes them.
    static void ComputeTables(astro::JulianDay jd, bool full)
    {
        ComputeAllBodies(astro::CenturiesSince1900(jd), full);
        ConvertAllToEquatorial();
    }

private:
    TemporaryDirectory directory_;
};

TEST_F(EphemCommand, DegreesLinesMatchTheLibraryForEveryBody)
{
    const ProcessResult result = Run({"2448724.5"});
    ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
    EXPECT_EQ(result.Errors, "");

    ComputeTables(2448724.5L, true);
    struct Body {
        BodyIndex Index;
        const char* Name;
    };
    const Body bodies[] = {{Sun, "Sun"},         {Mercury, "Mercury"}, {Venus, "Venus"},
                           {Mars, "Mars"},       {Jupiter, "Jupiter"}, {Saturn, "Saturn"},
                           {Uranus, "Uranus"},   {Neptune, "Neptune"}, {Moon, "Moon"}};
    std::string expected = Header + "\n";
    for (const Body& b : bodies) {
        auto degrees = [](long double radians) { return app::FormatReal(astro::RadToDeg(radians), 0, 6); };
        expected += "2448724.500000 " + std::string(b.Name) + " " + degrees(GeoLongitude[b.Index]) + " " +
                    degrees(GeoLatitude[b.Index]) + " " + app::FormatReal(GeoDistance[b.Index], 0, 9) + " " +
                    degrees(RightAscension[b.Index]) + " " + degrees(Declination[b.Index]) + "\n";
    }
    EXPECT_EQ(result.Output, expected);
    // The Moon's worked longitude, 2.3241047 rad.
    EXPECT_NE(result.Output.find("Moon 133.16138"), std::string::npos) << result.Output;
}

TEST_F(EphemCommand, RadiansRoundTripTheLibraryValues)
{
    // 1992 April 12, 6h30m15s UT, with the short series, two bodies in table order.
    const ProcessResult result = Run({"--radians", "--short", "--body", "Moon", "--body=Sun", "1992-04-12T06:30:15"});
    ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
    const std::vector<std::string> lines = Lines(result.Output);
    ASSERT_EQ(lines.size(), 3u) << result.Output;
    EXPECT_EQ(lines[0], Header);

    const astro::JulianDay jd = astro::DateToJulianDay(12, 4, 1992) + (6 * 3600 + 30 * 60 + 15) / 86400.0L;
    ComputeTables(jd, false);
    const BodyIndex order[] = {Sun, Moon};
    const char* names[] = {"Sun", "Moon"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        const std::vector<std::string> f = Fields(lines[i + 1]);
        ASSERT_EQ(f.size(), 7u) << lines[i + 1];
        const BodyIndex b = order[i];
        // 21 significant digits give back the very extended value.
        EXPECT_EQ(std::strtold(f[0].c_str(), nullptr), jd);
        EXPECT_EQ(f[1], names[i]);
        EXPECT_EQ(std::strtold(f[2].c_str(), nullptr), GeoLongitude[b]);
        EXPECT_EQ(std::strtold(f[3].c_str(), nullptr), GeoLatitude[b]);
        EXPECT_EQ(std::strtold(f[4].c_str(), nullptr), GeoDistance[b]);
        EXPECT_EQ(std::strtold(f[5].c_str(), nullptr), RightAscension[b]);
        EXPECT_EQ(std::strtold(f[6].c_str(), nullptr), Declination[b]);
    }
}

TEST_F(EphemCommand, OneBlockPerInstantInTheOrderGiven)
{
    // After "--" a leading "-" is a negative Julian Day all the same.
    const ProcessResult ok = Run({"--body", "Moon", "2451545", "1992-04-12", "--", "-100.25"});
    ASSERT_EQ(ok.ExitStatus, 0) << ok.Errors;
    const std::vector<std::string> lines = Lines(ok.Output);
    ASSERT_EQ(lines.size(), 4u) << ok.Output;
    EXPECT_EQ(lines[1].rfind("2451545.000000 Moon ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("2448724.500000 Moon ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("-100.250000 Moon ", 0), 0u) << lines[3];
}

TEST_F(EphemCommand, HelpGoesToStandardOutput)
{
    const ProcessResult result = Run({"--help"});
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Output.rfind("usage: moonkepler-ephem ", 0), 0u) << result.Output;
    EXPECT_EQ(result.Errors, "");
}

TEST_F(EphemCommand, BadArgumentsAreNamedAndGiveStatus2)
{
    struct Case {
        std::vector<std::string> Arguments;
        std::string Named;  // what the message line must contain
    };
    const Case cases[] = {
        {{}, "no instant"},
        {{"--short"}, "no instant"},
        {{"--frobnicate", "2451545"}, "'--frobnicate'"},
        {{"--body", "Pluto", "2451545"}, "'Pluto'"},
        {{"--body", "Earth", "2451545"}, "'Earth'"},
        {{"--body", "moon", "2451545"}, "'moon'"},
        {{"2451545", "--body"}, "--body"},
        {{"nan"}, "'nan'"},
        {{"inf"}, "'inf'"},
        {{"-inf"}, "'-inf'"},
        {{"2.45e6"}, "'2.45e6'"},
        {{"0x1p21"}, "'0x1p21'"},
        {{"2451545.5.5"}, "'2451545.5.5'"},
        {{""}, "''"},
        {{"1992-13-01"}, "'1992-13-01'"},
        {{"1992-00-10"}, "'1992-00-10'"},
        {{"1991-02-29"}, "'1991-02-29'"},
        {{"1992-04-31"}, "'1992-04-31'"},
        {{"1992-04-12T24:00"}, "'1992-04-12T24:00'"},
        {{"1992-04-12T06:60"}, "'1992-04-12T06:60'"},
        {{"1992-04-12T06:30:60"}, "'1992-04-12T06:30:60'"},
        {{"1992-04-12T6:30"}, "'1992-04-12T6:30'"},
        {{"1992-04-12 06:30"}, "'1992-04-12 06:30'"},
        {{"0000-06-01"}, "'0000-06-01'"},
        // Half a day past 300 centuries after and before 1900.
        {{"13372520.5"}, "'13372520.5'"},
        {{"-8542480.5"}, "'-8542480.5'"},
        {{"99999-01-01"}, "'99999-01-01'"},
        {{"1e4000"}, "'1e4000'"},
        {{"2451545", "1992-04-12", "x"}, "'x'"},
        // The Moon's theory.
        {{"--moon", "ELP", "2451545"}, "--moon: 'ELP'"},
        {{"--moon", "de405", "2451545"}, "--moon: 'de405'"},
        {{"--moon", "", "2451545"}, "--moon: ''"},
        {{"--moon=", "2451545"}, "--moon: ''"},
        {{"--moon=elp ", "2451545"}, "--moon: 'elp '"},
        {{"2451545", "--moon"}, "option --moon needs series or elp"},
        {{"--moon", "elp", "--moon", "elp", "2451545"}, "--moon given twice"},
        {{"--moon=series", "--moon", "elp", "2451545"}, "--moon given twice"},
        {{"--moon", "elp", "--short", "2451545"}, "--moon elp excludes --short"},
        {{"--moon", "elp", "2451545", "0001-01-01", "--", "1721423.4"}, "--moon elp: instant JD 1721423.400000"},
        {{"--moon", "elp", "5373484.5"}, "--moon elp: instant JD 5373484.500000"},
        {{"-- ", "2451545"}, "'-- '"},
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
        EXPECT_EQ(lines[1].rfind("usage: moonkepler-ephem ", 0), 0u) << lines[1];
    }
}

// Without --moon, and with --moon series, the lines are those of the
// lunar series, byte for byte; --moon elp changes the Moon's lines only.
TEST_F(EphemCommand, MoonSeriesIsTheDefaultAndElpChangesOnlyTheMoon)
{
    const std::vector<std::vector<std::string>> requests = {
        {"2448724.5", "2025-03-01T09:00"},
        {"--radians", "--body", "Moon", "--body", "Sun", "1992-04-12T06:30:15"},
        {"--body", "Moon", "--site", "52,4.5,10", "--frequency", "1296", "2025-03-01", "2016-12-31T23:59:30"},
    };
    for (const auto& request : requests) {
        std::string joined;
        for (const std::string& a : request) joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        const ProcessResult plain = Run(request);
        ASSERT_EQ(plain.ExitStatus, 0) << plain.Errors;
        for (const char* option : {"--moon=series", "--moon"}) {
            std::vector<std::string> arguments = {option};
            if (std::string(option) == "--moon") arguments.push_back("series");
            arguments.insert(arguments.end(), request.begin(), request.end());
            const ProcessResult series = Run(arguments);
            ASSERT_EQ(series.ExitStatus, 0) << series.Errors;
            EXPECT_EQ(series.Output, plain.Output);
        }
        std::vector<std::string> arguments = {"--moon", "elp"};
        arguments.insert(arguments.end(), request.begin(), request.end());
        const ProcessResult elp = Run(arguments);
        ASSERT_EQ(elp.ExitStatus, 0) << elp.Errors;
        EXPECT_EQ(elp.Errors, "");
        const std::vector<std::string> a = Lines(plain.Output), b = Lines(elp.Output);
        ASSERT_EQ(a.size(), b.size()) << elp.Output;
        for (std::size_t k = 0; k < a.size(); ++k) {
            const std::vector<std::string> f = Fields(a[k]);
            if (f.size() > 1 && f[1] == "Moon") {
                EXPECT_NE(a[k], b[k]);
                EXPECT_EQ(Fields(b[k])[0], f[0]);
            } else {
                EXPECT_EQ(a[k], b[k]);
            }
        }
    }
}

// --moon elp: the Moon's line is ELP 2000-82B at TT = the instant on the
// mean ecliptic and equator of date (tracking::ElpMoonOfDate, whose vector is
// the TEME truth of fit and check), its distance in the AU the ephemeris'
// distances are given in.
TEST_F(EphemCommand, MoonElpLineIsTheElpPlaceOfDate)
{
    const ProcessResult worked = Run({"--moon", "elp", "--body", "Moon", "2025-03-01"});
    ASSERT_EQ(worked.ExitStatus, 0) << worked.Errors;
    EXPECT_EQ(worked.Output, Header + "\n2460735.500000 Moon 353.909596 -0.321875 0.002423757 354.536251 -2.714042\n");

    const ProcessResult result =
        Run({"--radians", "--moon=elp", "--body", "Moon", "1960-01-01", "2025-03-01T09:00", "2451545", "0001-01-01",
             "9999-12-31T23:59:59"});
    ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
    const std::vector<std::string> lines = Lines(result.Output);
    ASSERT_EQ(lines.size(), 6u) << result.Output;
    const long double kmPerAu = astro::AstronomicalUnitValue / 1000.0L;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        SCOPED_TRACE(lines[k]);
        const std::vector<std::string> f = Fields(lines[k]);
        ASSERT_EQ(f.size(), 7u);
        const long double jd = std::strtold(f[0].c_str(), nullptr);
        const tracking::MeanPlaceOfDate place = tracking::ElpMoonOfDate(static_cast<double>(jd));
        EXPECT_EQ(f[1], "Moon");
        EXPECT_EQ(std::strtold(f[2].c_str(), nullptr), static_cast<long double>(place.LongitudeRad));
        EXPECT_EQ(std::strtold(f[3].c_str(), nullptr), static_cast<long double>(place.LatitudeRad));
        EXPECT_EQ(std::strtold(f[4].c_str(), nullptr), static_cast<long double>(place.DistanceKm) / kmPerAu);
        EXPECT_EQ(std::strtold(f[5].c_str(), nullptr), static_cast<long double>(place.RightAscensionRad));
        EXPECT_EQ(std::strtold(f[6].c_str(), nullptr), static_cast<long double>(place.DeclinationRad));
        // ELP and the series differ by arcseconds near 2000, not by degrees.
        ComputeTables(jd, true);
        if (std::fabs(jd - 2451545.0L) < 36525.0L) {
            EXPECT_LT(std::fabs(place.LongitudeRad - static_cast<double>(GeoLongitude[Moon])), 1e-4);
            EXPECT_LT(std::fabs(place.DistanceKm / static_cast<double>(kmPerAu * GeoDistance[Moon]) - 1.0), 1e-3);
        }
    }
}

TEST_F(EphemCommand, EdgesOfTheRangeAreAccepted)
{
    const ProcessResult result = Run({"--body", "Moon", "-8542480", "13372520", "0001-01-01", "31900-07-01"});  // JD 13372520 is in August 31900
    ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
    EXPECT_EQ(Lines(result.Output).size(), 5u) << result.Output;
}

TEST_F(EphemCommand, WriteFailureIsReported)
{
    ProcessOptions options;
    options.OutputPath = "/dev/full";
    const ProcessResult result = Run({"2451545"}, options);
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_NE(result.Errors.find("moonkepler-ephem: cannot write standard output"), std::string::npos) << result.Errors;
}

// The site section: after every place line, unchanged, a header and one
// line per instant.
TEST_F(EphemCommand, SiteLinesFollowThePlacesUnchanged)
{
    const std::vector<std::vector<std::string>> requests = {
        {"2448724.5", "2025-03-01T09:00", "--", "-100.25"},
        {"--short", "--radians", "--body", "Moon", "--body", "Mars", "2025-03-01", "2460735.875", "1992-04-12T06:30:15"},
        {"--body", "Sun", "31900-07-01", "0001-01-01"},
    };
    for (const auto& request : requests) {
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
        const std::size_t instants = request.size() - (request[0] == "--short" ? 6 : request[0] == "--body" ? 2 : 1);
        ASSERT_EQ(site.size(), instants + 1) << with.Output;
        EXPECT_EQ(site[0], "JD body azimuth elevation range range_rate doppler");
        const std::size_t perInstant = (places.size() - 1) / instants;
        for (std::size_t k = 0; k < instants; ++k) {
            const std::vector<std::string> f = Fields(site[k + 1]);
            ASSERT_EQ(f.size(), 7u) << site[k + 1];
            EXPECT_EQ(f[0], Fields(places[1 + k * perInstant])[0]);  // the instant as the places write it
            EXPECT_EQ(f[1], "Moon");
        }
    }
    // Without --frequency there is no Doppler column.
    const ProcessResult plain = Run({"--body", "Moon", "--site", "52,4.5", "2025-03-01"});
    ASSERT_EQ(plain.ExitStatus, 0) << plain.Errors;
    const std::vector<std::string> lines = Lines(plain.Output);
    ASSERT_EQ(lines.size(), 4u) << plain.Output;
    EXPECT_EQ(lines[2], "JD body azimuth elevation range range_rate");
    EXPECT_EQ(Fields(lines[3]).size(), 6u) << lines[3];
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
            ASSERT_EQ(f.size(), 7u);
            const tracking::TopocentricView view = app::MoonFromSite(instants[k], station, theory);
            EXPECT_EQ(std::strtod(f[0].c_str(), nullptr), instants[k]);
            EXPECT_NEAR(std::strtod(f[2].c_str(), nullptr), view.AzimuthDeg * RadiansPerDegree, 1e-15);  // rad
            EXPECT_NEAR(std::strtod(f[3].c_str(), nullptr), view.ElevationDeg * RadiansPerDegree, 1e-15);
            EXPECT_EQ(std::strtod(f[4].c_str(), nullptr), view.RangeKm);
            EXPECT_EQ(std::strtod(f[5].c_str(), nullptr), view.RangeRateKmPerS);
            EXPECT_EQ(std::strtod(f[6].c_str(), nullptr), tracking::EchoDopplerHz(10368e6, view.RangeRateKmPerS));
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
                ASSERT_EQ(f.size(), 6u) << lines[5 + k];
                jd[k] = std::strtod(f[0].c_str(), nullptr);
                range[k] = std::strtod(f[4].c_str(), nullptr);
                rate[k] = std::strtod(f[5].c_str(), nullptr);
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
    ASSERT_EQ(rising.size(), 7u);
    ASSERT_EQ(setting.size(), 7u);
    EXPECT_LT(std::strtod(rising[2].c_str(), nullptr), 180.0) << lines[4];  // azimuth: east
    EXPECT_LT(std::strtod(rising[5].c_str(), nullptr), 0.0) << lines[4];    // range rate
    EXPECT_GT(std::strtod(rising[6].c_str(), nullptr), 0.0) << lines[4];    // Doppler
    EXPECT_GT(std::strtod(setting[2].c_str(), nullptr), 180.0) << lines[5];
    EXPECT_GT(std::strtod(setting[5].c_str(), nullptr), 0.0) << lines[5];
    EXPECT_LT(std::strtod(setting[6].c_str(), nullptr), 0.0) << lines[5];
    // -2 f rdot / c from the printed range rate, within its rounding (5e-7
    // km/s is 4.3e-3 Hz at 1296 MHz) and the offset's own (0.05 Hz).
    for (const auto& f : {rising, setting}) {
        const double rdot = std::strtod(f[5].c_str(), nullptr);
        EXPECT_NEAR(std::strtod(f[6].c_str(), nullptr), -2.0 * 1296e6 * rdot / 299792.458, 0.06);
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
        EXPECT_EQ(lines[1].rfind("usage: moonkepler-ephem ", 0), 0u) << lines[1];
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
