// moonkepler-ephem run as a process: its place lines against the ephemeris library
// evaluated here, the command-line errors and the checked output.

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "astro/Angles.h"
#include "astro/Calendar.h"
#include "ephemeris/Ephemeris.h"
#include "tests/ProcessRunner.h"
#include "tracking/ElpMoon.h"
#include "tracking/Station.h"
#include "monthly/TextOutput.h"
#include "tests/EphemCommandTest.h"
#include "tests/ProcessRunner.h"

namespace {

using namespace ephemeris;

const std::string Header = "jd body longitude_deg latitude_deg distance_au right_ascension_deg declination_deg";

TEST_F(EphemCommand, DegreesLinesMatchTheLibraryForEveryBody)
{
    const ProcessResult result = Run({"--moon", "series", "2448724.5"});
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
        auto degrees = [](long double radians) { return monthly::FormatReal(astro::RadToDeg(radians), 0, 6); };
        expected += "2448724.500000 " + std::string(b.Name) + " " + degrees(GeoLongitude[b.Index]) + " " +
                    degrees(GeoLatitude[b.Index]) + " " + monthly::FormatReal(GeoDistance[b.Index], 0, 9) + " " +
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
    EXPECT_EQ(lines[0], "jd body longitude_rad latitude_rad distance_au right_ascension_rad declination_rad");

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
    const ProcessResult ok = Run({"--moon", "series", "--body", "Moon", "2451545", "1992-04-12", "--", "-100.25"});
    ASSERT_EQ(ok.ExitStatus, 0) << ok.Errors;
    const std::vector<std::string> lines = Lines(ok.Output);
    ASSERT_EQ(lines.size(), 4u) << ok.Output;
    EXPECT_EQ(lines[1].rfind("2451545.000000 Moon ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("2448724.500000 Moon ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("-100.250000 Moon ", 0), 0u) << lines[3];
}

// "now" is the system clock's UTC to the second, for comparing a tracker as
// it shows its figures, and the site line says which second it took; an
// hour alone is that whole hour.
TEST_F(EphemCommand, NowIsTheClockAndAnHourAloneIsItsWholeHour)
{
    const auto clock = [] { return std::time(nullptr); };
    const std::time_t before = clock();
    const ProcessResult result = Run({"--body", "Moon", "--site", "52,0", "now", "1992-04-12T06", "1992-04-12T06:00"});
    const std::time_t after = clock();
    ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
    const std::vector<std::string> lines = Lines(result.Output);
    ASSERT_EQ(lines.size(), 8u) << result.Output;
    const double now = std::stod(lines[1].substr(0, lines[1].find(' ')));
    EXPECT_GE(now, 2440587.5 + static_cast<double>(before) / 86400.0 - 1e-6) << lines[1];
    EXPECT_LE(now, 2440587.5 + static_cast<double>(after) / 86400.0 + 1e-6) << lines[1];
    EXPECT_EQ(lines[2].rfind("2448724.750000 Moon ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[2], lines[3]);
    // The site lines name the instant in UTC as well.
    const std::vector<std::string> site = Fields(lines[5]);
    ASSERT_GE(site.size(), 3u) << lines[5];
    EXPECT_EQ(site[0], Fields(lines[1])[0]);
    bool named = false;
    for (std::time_t t = before; t <= after + 1; ++t) {
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", std::gmtime(&t));
        named = named || site[1] == text;
    }
    EXPECT_TRUE(named) << lines[5];
    EXPECT_EQ(Fields(lines[6])[1], "1992-04-12T06:00:00");
}

// Usage that was asked for is a result, with status 0 and nothing on standard error. After bad
// arguments the usage line goes to standard error, behind a message and with status 2.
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
        // ELP's years bound the default Moon too, and the message names the way out.
        {{"--body", "Moon", "31900-07-01"}, "lies outside the years 1 to 9999 (JD 1721423.5 to 5373484.5) of ELP 2000-82B"},
        {{"--body", "Sun", "--site", "52,0", "-100.25"}, "--moon series takes instants within 30000 years"},
        {{"-- ", "2451545"}, "'-- '"},
        // "now" alone, and the hour alone with two digits.
        {{"Now"}, "'Now'"},
        {{"now "}, "'now '"},
        {{"1992-04-12T6"}, "'1992-04-12T6'"},
        {{"1992-04-12T24"}, "'1992-04-12T24'"},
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
        ASSERT_EQ(lines.size(), 2u) << result.Errors;  // the reason, and where the usage is
        EXPECT_EQ(lines[1], "Try 'moonkepler-ephem --help'.");
    }
}

// Without --moon, and with --moon elp, the lines are those of ELP 2000-82B,
// the Moon moonkepler-tle fits its sets to, byte for byte; --moon series
// (the reports' Moon) changes the Moon's lines only, and so does --short,
// whose short lunar series is a series Moon.
TEST_F(EphemCommand, MoonElpIsTheDefaultAndSeriesChangesOnlyTheMoon)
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
        for (const char* option : {"--moon=elp", "--moon"}) {
            std::vector<std::string> arguments = {option};
            if (std::string(option) == "--moon") arguments.push_back("elp");
            arguments.insert(arguments.end(), request.begin(), request.end());
            const ProcessResult elp = Run(arguments);
            ASSERT_EQ(elp.ExitStatus, 0) << elp.Errors;
            EXPECT_EQ(elp.Output, plain.Output);
        }
        std::vector<std::string> arguments = {"--moon", "series"};
        arguments.insert(arguments.end(), request.begin(), request.end());
        const ProcessResult series = Run(arguments);
        ASSERT_EQ(series.ExitStatus, 0) << series.Errors;
        EXPECT_EQ(series.Errors, "");
        const std::vector<std::string> a = Lines(plain.Output), b = Lines(series.Output);
        ASSERT_EQ(a.size(), b.size()) << series.Output;
        for (std::size_t k = 0; k < a.size(); ++k) {
            const std::vector<std::string> f = Fields(a[k]);
            if ((f.size() > 1 && f[1] == "Moon") || (f.size() > 2 && f[2] == "Moon")) {  // a place or a site line
                EXPECT_NE(a[k], b[k]);
                EXPECT_EQ(Fields(b[k])[0], f[0]);
            } else {
                EXPECT_EQ(a[k], b[k]);
            }
        }
    }
    // --short alone takes the series' Moon: the same as --short --moon series.
    const ProcessResult shortSeries = Run({"--short", "--moon", "series", "--body", "Moon", "2025-03-01"});
    ASSERT_EQ(shortSeries.ExitStatus, 0) << shortSeries.Errors;
    EXPECT_EQ(Run({"--short", "--body", "Moon", "2025-03-01"}).Output, shortSeries.Output);
}

// --moon elp: the Moon's line is ELP 2000-82B at TT = the instant on the
// mean ecliptic and equator of date (tracking::ElpMoonOfDate, whose vector is
// the TEME truth of fit and check), its distance in the AU the ephemeris'
// distances are given in.
TEST_F(EphemCommand, MoonElpLineIsTheElpPlaceOfDate)
{
    const ProcessResult worked = Run({"--moon", "elp", "--body", "Moon", "2025-03-01"});
    ASSERT_EQ(worked.ExitStatus, 0) << worked.Errors;
    EXPECT_EQ(worked.Output, Header + "\n2460735.500000 Moon 353.909596 -0.321877 0.002423757 354.536252 -2.714044\n");

    const ProcessResult result =
        Run({"--radians", "--moon=elp", "--body", "Moon", "1960-01-01", "2025-03-01T09:00", "2451545", "0001-01-01",
             "9999-12-31T23:59:59"});
    ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
    const std::vector<std::string> lines = Lines(result.Output);
    ASSERT_EQ(lines.size(), 6u) << result.Output;
    const long double kmPerAu = astro::StartValues.AstronomicalUnit / 1000.0L;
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
    const ProcessResult result =
        Run({"--moon", "series", "--body", "Moon", "-8542480", "13372520", "0001-01-01", "31900-07-01"});  // JD 13372520 is in August 31900
    ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
    EXPECT_EQ(Lines(result.Output).size(), 5u) << result.Output;
}

TEST_F(EphemCommand, WriteFailureIsReported)
{
    // Standard output on a full device of the test's own.
    const TemporaryDirectory devices;
    if (!MakeFullDevice(devices.File("full"))) GTEST_SKIP() << "mknod needs root";
    ProcessOptions options;
    options.OutputPath = devices.File("full");
    const ProcessResult result = Run({"2451545"}, options);
    // Status 1 sets a failed write apart from status 2 for bad arguments; the arguments here are
    // valid.
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_NE(result.Errors.find("moonkepler-ephem: cannot write standard output"), std::string::npos) << result.Errors;
}

}  // namespace
