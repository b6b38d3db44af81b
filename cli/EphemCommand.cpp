/*
 * Turns a command line into text lines giving the places of the Sun, the Moon and the planets, and
 * the Moon as a station sees it. RunEphemCommand drives it: the whole command line is parsed into
 * an EphemRequest and checked before the first result line, then each instant is computed,
 * formatted and written in turn. EphemLine reads the ephemeris' shared tables, so ComputeAllBodies
 * and then ConvertAllToEquatorial must have run for the same instant; ELP's Moon and the station's
 * view come from tracking calls instead. The formatting functions return text without a line end,
 * and RunEphemCommand adds it and does the writing.
 */
#include "cli/EphemCommand.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "core/Calendar.h"
#include "cli/CommandLine.h"
#include "ephemeris/Ephemeris.h"
#include "io/Error.h"
#include "io/RuntimeError.h"
#include "tracking/ElpMoon.h"
#include "tracking/StationCheck.h"
#include "monthly/TextOutput.h"
#include "io/TextSink.h"
#include "cli/SiteArguments.h"
#include "cli/TrackCommand.h"

namespace cli {

namespace {

using ephemeris::BodyIndex;

// Starts the error messages below; the usage text spells the name out itself, so a change here
// must be made there too.
constexpr const char* ProgramName = "moonkepler-ephem";

// Ties an index of the ephemeris tables to the one spelling that --body accepts and the output
// lines print.
struct BodyName {
    BodyIndex Body;
    const char* Name;
};

// The bodies the ephemeris computes, in BodyIndex order. The Earth has no
// geocentric place and Pluto's slot is reserved: neither is offered.
constexpr BodyName Bodies[] = {
    {ephemeris::Sun, "Sun"},         {ephemeris::Mercury, "Mercury"}, {ephemeris::Venus, "Venus"},
    {ephemeris::Mars, "Mars"},       {ephemeris::Jupiter, "Jupiter"}, {ephemeris::Saturn, "Saturn"},
    {ephemeris::Uranus, "Uranus"},   {ephemeris::Neptune, "Neptune"}, {ephemeris::Moon, "Moon"},
};

// A linear search over the table. A body without a row gives "?", so a line built with it still
// has its name column.
const char* NameOf(BodyIndex body)
{
    for (const BodyName& b : Bodies) {
        if (b.Body == body) return b.Name;
    }
    return "?";
}

// Adds the named body to the request's; the reason when there is none of that name.
std::optional<std::string> ParseBody(std::string_view name, EphemRequest& request)
{
    // The comparison is exact, case included: "Mars" is found, "mars" is refused with the list of
    // names.
    for (const BodyName& b : Bodies) {
        if (name != b.Name) continue;
        // A body named twice is accepted and changes nothing, which keeps each body at one line
        // per instant.
        bool present = false;
        for (const BodyIndex body : request.Bodies) present = present || body == b.Body;
        if (!present) {
            // Finds the insertion point that keeps the list ascending, so the output order does
            // not depend on the order of the options. With Sun and Moon present, Mars steps past
            // Sun, stops at Moon and goes in at position 1.
            std::size_t at = 0;
            while (at < request.Bodies.size() && request.Bodies[at] < b.Body) ++at;
            request.Bodies.insert(request.Bodies.begin() + static_cast<long>(at), b.Body);
        }
        return std::nullopt;
    }
    // The names are written out here and again in the usage, apart from the Bodies table; a new
    // row there needs both texts changed.
    return "unknown body " + QuotedArgument(name) + " (one of Sun, Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune, Moon)";
}

// Enough significant digits for an extended value to read back the same.
std::string RoundTripText(long double value)
{
    char text[64];
    // The longest result is a sign, 21 digits, a point and an exponent such as e-4932, about 29
    // characters, so the buffer has room to spare.
    std::snprintf(text, sizeof text, "%.21Lg", value);
    return text;
}

// Takes radians in both modes, so callers holding degrees must convert first. The flag only
// selects the output: 21 significant digits of radians, or degrees with 6 decimals.
std::string AngleText(long double radians, bool inRadians)
{
    return inRadians ? RoundTripText(radians) : monthly::FormatReal(astro::RadToDeg(radians), 0, 6);
}

// The options: one row each, in the order of the usage.
const std::vector<CommandOption>& EphemOptions()
{
    // name, takes a value, applies, may be repeated, what a missing value is
    static const std::vector<CommandOption> options = {
        {"--short", false, true, true, "a value"},
        {"--radians", false, true, true, "a value"},
        {"--body", true, true, true, "a body name"},
        {"--site", true, true, false, "LAT,LON[,HEIGHT_M]"},
        {"--frequency", true, true, false, "MHz"},
        {"--moon", true, true, false, "series or elp"},
    };
    return options;
}

// One option with its value; the reason when it does not parse.
std::optional<std::string> ApplyEphemOption(std::string_view name, std::string_view value, EphemRequest& request)
{
    // Each branch stores its value without looking at the other options; combinations are judged
    // in ParseEphemArguments once everything is read, so options may come in any order. A name
    // without a branch here falls through and has no effect, so a new row in EphemOptions needs
    // one.
    if (name == "--short") {
        request.Full = false;
    } else if (name == "--radians") {
        request.Radians = true;
    } else if (name == "--body") {
        return ParseBody(value, request);
    } else if (name == "--site") {
        const Result<tracking::Station> station = ParseSite(value);
        if (!station) return "option --site: " + station.Reason();
        request.Site = *station;
    } else if (name == "--frequency") {
        // This reason is passed on as it stands, whereas those of --site and --moon get the
        // option's name put in front here.
        const Result<double> megahertz = ParseFrequency(value);
        if (!megahertz) return megahertz.Reason();
        request.FrequencyMHz = *megahertz;
    } else if (name == "--moon") {
        const std::optional<tracking::MoonTheory> theory = tracking::ParseMoonTheory(value);
        if (!theory) return "option --moon: " + QuotedArgument(value) + " is not series or elp";
        request.Moon = *theory;
    }
    return std::nullopt;
}

// The exit status of each category of io::Error: 2 for bad input, else 1
// (the output could not be written).
int ExitStatusOf(io::ErrorCategory category) { return category == io::ErrorCategory::BadInput ? 2 : 1; }

// The instants --moon elp takes: the years 1 to 9999 that fit and check take
// ELP 2000-82B for. Beyond them the IAU 1976 precession its J2000 places are
// carried to the date with leaves the ecliptic (at 31900 the Moon would stand
// 64 degrees from it).
constexpr long double ElpFirstJulianDay = 1721423.5L;  // 0001-01-01 0h
// The end is exclusive: 5373484.5 itself is refused, as it already belongs to the year 10000.
constexpr long double ElpEndJulianDay = 5373484.5L;    // 10000-01-01 0h

// One place line from its five values: angles in radians, distance in AU.
std::string PlaceLine(astro::JulianDay jd, const char* name, long double longitude, long double latitude,
                      long double distance, long double rightAscension, long double declination, bool radians)
{
    // The flag governs more than the angles: the Julian Day and the distance are printed with 21
    // digits too. Otherwise the day has 6 decimals, a step of 0.0864 s.
    std::string line = radians ? RoundTripText(jd) : monthly::FormatReal(jd, 0, 6);
    line += ' ';
    line += name;
    line += ' ' + AngleText(longitude, radians);
    line += ' ' + AngleText(latitude, radians);
    // The parentheses are needed because + binds tighter than ?:, which would otherwise take the
    // space plus the flag as its condition. Nine decimals of an AU are a step of about 150 m.
    line += ' ' + (radians ? RoundTripText(distance) : monthly::FormatReal(distance, 0, 9));
    line += ' ' + AngleText(rightAscension, radians);
    line += ' ' + AngleText(declination, radians);
    return line;
}

}  // namespace

tracking::TopocentricView MoonFromSite(double utcJulianDay, const tracking::Station& site, tracking::MoonTheory theory)
{
    // Both sources deliver position and velocity at the same instant in one state, so the view's
    // range and range rate belong together.
    const tracking::TruthState moon = theory == tracking::MoonTheory::Elp ? tracking::ElpMoonState(utcJulianDay)
                                                                          : tracking::SeriesMoonState(utcJulianDay);
    return tracking::ViewFromStation(site, utcJulianDay, moon.Position, moon.Velocity);
}

// The columns must stay in the order EphemSiteLine appends them, and withDoppler must be true
// exactly when the lines are given a frequency, or header and lines differ by a column.
std::string EphemSiteHeader(bool withDoppler, bool radians)
{
    const std::string angle = radians ? "_rad" : "_deg";
    return "jd utc body azimuth" + angle + " elevation" + angle + " range_km range_rate_m_s" +
           (withDoppler ? " doppler_hz" : "");
}

std::string UtcSecondText(astro::JulianDay jd)
{
    // Whole seconds from the day's 0h, rounded, carried into the next day
    // at 86400.
    const long double midnight = std::floor(jd - 0.5L) + 0.5L;
    // Julian Days change at noon, so a civil day starts at a fraction of .5. For 2448724.5 the
    // midnight is the value itself and the seconds are 0.
    long long seconds = std::llround((jd - midnight) * 86400.0L);
    // The day number is that of the noon following midnight: 2448724.5 gives 2448725, which is
    // 1992-04-12.
    long long dayNumber = static_cast<long long>(midnight + 0.5L);
    // Rounding can reach a full day: 2448725.499999 is 86399.9 s after its midnight and rounds to
    // 86400. Without the carry it would print as 24:00:00; with it the result is
    // 1992-04-13T00:00:00.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++dayNumber;
    }
    const core::CivilDate date = core::DateOfJulianDayNumber(dayNumber);
    char text[64];
    // The width of 4 pads short years and does not cut long ones, so a year such as 31900 prints
    // all five digits.
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02lld:%02lld:%02lld", date.Year, date.Month, date.Day,
                  seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::string EphemSiteLine(astro::JulianDay jd, const tracking::TopocentricView& view,
                          std::optional<double> frequencyMHz, bool radians)
{
    constexpr double MetresPerKm = 1000.0;
    // For the columns that are no angles: the unit stays the same in both modes, and the flag only
    // replaces the fixed decimals with 21 significant digits.
    auto value = [radians](double v, int decimals) {
        return radians ? RoundTripText(static_cast<long double>(v)) : monthly::FormatReal(static_cast<long double>(v), 0, decimals);
    };
    std::string line = radians ? RoundTripText(jd) : monthly::FormatReal(jd, 0, 6);
    line += ' ' + UtcSecondText(jd);
    line += " Moon";
    // The view holds degrees while AngleText expects radians, hence the factor here even when
    // degrees are printed.
    line += ' ' + AngleText(static_cast<long double>(view.AzimuthDeg) * astro::StartValues.RadiansPerDegree, radians);
    line += ' ' + AngleText(static_cast<long double>(view.ElevationDeg) * astro::StartValues.RadiansPerDegree, radians);
    line += ' ' + value(view.RangeKm, 3);
    // Kilometres per second become metres per second: 0.02918 km/s prints as 29.180.
    line += ' ' + value(view.RangeRateKmPerS * MetresPerKm, 3);
    // The megahertz are scaled to hertz for the call, 144 becoming 144000000. Without a frequency
    // the column is left out, not filled with a placeholder.
    if (frequencyMHz) line += ' ' + value(tracking::EchoDopplerHz(*frequencyMHz * 1e6, view.RangeRateKmPerS), 1);
    return line;
}

// Reads all arguments first and then applies the rules that span several options. The first rule
// broken decides the message, and a refusal returns a fresh result without the half-filled
// request.
EphemParseResult ParseEphemArguments(int argc, const char* const argv[])
{
    EphemParseResult result;
    EphemRequest& request = result.Request;
    CommandLineSyntax syntax;
    syntax.ValueOnFlagIsUnknown = true;
    const Result<CommandLineEnd> lexed = LexCommandLine(
        argc, argv, 1, EphemOptions(), syntax,
        [&](const CommandOption& option, std::string_view value) {
            return ApplyEphemOption(option.Name, value, request);
        },
        [&](std::string_view operand) -> std::optional<std::string> {
            const Result<long double> instant = ParseInstantArgument(operand, NowMeans::Second);
            if (!instant) return "bad instant " + QuotedArgument(operand) + ": " + instant.Reason();
            // Instants are neither sorted nor freed of duplicates; one given twice is computed and
            // printed twice.
            request.Instants.push_back(*instant);
            return std::nullopt;
        });
    if (!lexed) return Refused{lexed.Reason()};
    // Help is settled before the checks below, so --help needs no instant beside it.
    if (*lexed == CommandLineEnd::Help) {
        request.Help = true;
        result.Ok = true;
        return result;
    }
    if (request.Instants.empty()) return Refused{"no instant given"};
    if (request.FrequencyMHz && !request.Site) return Refused{"option --frequency needs --site"};
    // --short is the short lunar series: with ELP's Moon it would mean the
    // planets alone, which is not what it says.
    if (!request.Full && MoonTheoryOf(request) == tracking::MoonTheory::Elp)
        return Refused{"option --moon elp excludes --short (the short lunar series)"};
    // ELP's range matters only if the Moon will be computed: with a site, with no body named
    // (which means all of them when there is no site), or with Moon among the names. A request for
    // Mars alone is not held to the years 1 to 9999.
    bool wantsMoon = request.Site.has_value() || request.Bodies.empty();
    for (const BodyIndex body : request.Bodies) wantsMoon = wantsMoon || body == ephemeris::Moon;
    if (wantsMoon && MoonTheoryOf(request) == tracking::MoonTheory::Elp) {
        // One instant outside the range refuses the whole request, so there is never output for
        // just some of the instants on this account.
        for (const astro::JulianDay jd : request.Instants) {
            if (jd >= ElpFirstJulianDay && jd < ElpEndJulianDay) continue;
            const std::string instant = "instant JD " + monthly::FormatReal(jd, 0, 6) +
                                        " lies outside the years 1 to 9999 (JD 1721423.5 to 5373484.5)";
            // Whoever asked for elp is told that option failed; whoever got it by default is told
            // which theory it was and that --moon series reaches further.
            if (request.Moon) return Refused{"option --moon elp: " + instant};
            return Refused{instant + " of ELP 2000-82B, the default Moon; --moon series takes instants within 30000 years of 1900"};
        }
    }
    // --site alone asks for the Moon as the station sees it, not the places.
    if (request.Bodies.empty() && !request.Site) {
        // The table is already in index order without repeats, so the list keeps the order
        // ParseBody maintains. With --site alone the list stays empty, which RunEphemCommand takes
        // as no section of places.
        for (const BodyName& b : Bodies) request.Bodies.push_back(b.Body);
    }
    result.Ok = true;
    return result;
}

// The column names are repeated here by hand and must follow EphemHeader and EphemSiteHeader when
// those change.
std::string EphemUsage()
{
    return "usage: moonkepler-ephem [--short] [--radians] [--body NAME]...\n"
           "         [--moon series|elp] [--site LAT,LON[,HEIGHT_M] [--frequency MHZ]]\n"
           "         INSTANT...\n"
           "Geocentric places from moonkepler's ephemeris: for each INSTANT one line per\n"
           "body: jd body longitude_deg latitude_deg distance_au right_ascension_deg\n"
           "declination_deg, geometric, of the mean ecliptic and equinox of date.\n"
           "With --site the Moon as the station sees it instead (with --body as well):\n"
           "jd utc body azimuth_deg elevation_deg range_km range_rate_m_s [doppler_hz].\n"
           "  INSTANT      a Julian Day (2448724.5) or a UT calendar instant (1992-04-12,\n"
           "               1992-04-12T06, 1992-04-12T06:30, 1992-04-12T06:30:15), or now,\n"
           "               the system clock's UTC to the second; within 30000 years of\n"
           "               1900 (ELP's Moon: the years 1 to 9999)\n"
           "  --short      the short lunar series and no planetary perturbations\n"
           "  --radians    angles in radians (columns _rad), 21 significant digits\n"
           "  --body NAME  only the named body, may be repeated: Sun, Mercury, Venus,\n"
           "               Mars, Jupiter, Saturn, Uranus, Neptune, Moon (default: all)\n"
           "  --moon series|elp\n"
           "               the Moon: elp, ELP 2000-82B (default, as moonkepler-tle), or\n"
           "               series, the lunar series of moonkepler's reports (default\n"
           "               with --short); elp not with --short\n"
           "  --site LAT,LON[,HEIGHT_M]\n"
           "               the Moon from this station, INSTANT taken as UTC: geodetic\n"
           "               latitude, east longitude (deg), height above WGS-84 (m)\n"
           "  --frequency MHZ\n"
           "               with --site, also the echo's (moonbounce) Doppler at MHZ\n"
           "  --help       this text\n"
           "Details: man moonkepler-ephem.\n";
}

std::string EphemHeader(bool radians)
{
    // The suffix goes on the four angles only; the distance is in AU in both modes, in the order
    // PlaceLine writes the values.
    const std::string angle = radians ? "_rad" : "_deg";
    return "jd body longitude" + angle + " latitude" + angle + " distance_au right_ascension" + angle + " declination" +
           angle;
}

// The instant is only printed. The numbers are whatever the tables hold at the time, so a call
// after computing another instant would label them with the wrong day.
std::string EphemLine(astro::JulianDay jd, BodyIndex body, bool radians)
{
    using namespace ephemeris;
    return PlaceLine(jd, NameOf(body), GeoLongitude[body], GeoLatitude[body], GeoDistance[body], RightAscension[body],
                     Declination[body], radians);
}

std::string ElpMoonLine(astro::JulianDay jd, bool radians)
{
    // The theory is evaluated at the instant rounded to double, while the line prints the instant
    // in extended precision.
    const tracking::MeanPlaceOfDate place = tracking::ElpMoonOfDate(static_cast<double>(jd));
    // The constant is in metres, so the division gives kilometres per AU; a Moon at 384400 km
    // comes out at about 0.00257 AU.
    const long double kmPerAu = astro::StartValues.AstronomicalUnit / 1000.0L;
    return PlaceLine(jd, NameOf(ephemeris::Moon), place.LongitudeRad, place.LatitudeRad,
                     static_cast<long double>(place.DistanceKm) / kmPerAu, place.RightAscensionRad,
                     place.DeclinationRad, radians);
}

int RunEphemCommand(int argc, const char* const argv[], int outputFd, int errorFd)
{
    // "track" is no instant: the subcommand that steers a rotator and a radio.
    if (argc > 1 && argv[1] != nullptr && std::string_view(argv[1]) == "track")
        return RunTrackCommand(argc, argv, outputFd, errorFd);
    // The two texts are worded to follow "cannot" in the message of the first handler below.
    io::FileSink output(outputFd, "write standard output");
    io::FileSink errors(errorFd, "write standard error");
    const EphemParseResult parsed = ParseEphemArguments(argc, argv);
    try {
        if (!parsed.Ok) {
            try {
                errors.Write(RefusedCommandLineText(ProgramName, parsed.Error));
            } catch (const io::RuntimeError&) {
                // Nowhere left to report it; the status still says it.
            }
            // The same status as ExitStatusOf gives for bad input, so a refused command line and
            // bad input found later look alike to the caller.
            return 2;
        }
        const EphemRequest& request = parsed.Request;
        if (request.Help) {
            output.Write(EphemUsage());
            return 0;
        }
        // The list is empty only for --site without --body, and then the output starts with the
        // site's header.
        if (!request.Bodies.empty()) output.Write(EphemHeader(request.Radians) + "\n");
        // The site section follows the places of every instant, so that
        // their lines stay as they are without --site.
        std::string siteLines;
        for (const astro::JulianDay jd : request.Instants) {
            // The full evaluation: the lines of the planets read their
            // geocentric entries, which only ComputeAllBodies writes.
            ephemeris::ComputeAllBodies(astro::CenturiesSince1900(jd), request.Full);
            // Has to follow ComputeAllBodies for this instant, as EphemLine reads right ascension
            // and declination beside the ecliptic values.
            ephemeris::ConvertAllToEquatorial();
            std::string block;
            const bool elp = MoonTheoryOf(request) == tracking::MoonTheory::Elp;
            for (const BodyIndex body : request.Bodies) {
                // Only the Moon's line changes with the theory: under ELP it bypasses the tables,
                // while the other bodies still come from them.
                block += (elp && body == ephemeris::Moon ? ElpMoonLine(jd, request.Radians)
                                                         : EphemLine(jd, body, request.Radians)) +
                         "\n";
            }
            // Written instant by instant, so if a later write fails, the lines of the earlier
            // instants have already been handed to the output.
            output.Write(block);
            // After the instant's lines: MoonFromSite overwrites the tables.
            if (request.Site) {
                siteLines += EphemSiteLine(jd, MoonFromSite(static_cast<double>(jd), *request.Site, MoonTheoryOf(request)),
                                           request.FrequencyMHz, request.Radians) +
                             "\n";
            }
        }
        if (request.Site)
            output.Write(EphemSiteHeader(request.FrequencyMHz.has_value(), request.Radians) + "\n" + siteLines);
        return 0;
    } catch (const io::RuntimeError& error) {
        // The one handler of moonkepler-ephem: 1 when the output cannot be
        // written, 2 for bad input.
        try {
            // A failed system call is reported with the text of its error code; the handler after
            // this one has just the message the error carries. If this write fails as well, the
            // exit status alone tells of it.
            errors.Write(std::string(ProgramName) + ": cannot " + error.Location + ": " + std::strerror(error.Code) + "\n");
        } catch (const io::RuntimeError&) {
        }
        return ExitStatusOf(error.Category());
    } catch (const io::Error& error) {
        try {
            errors.Write(std::string(ProgramName) + ": " + error.what() + "\n");
        } catch (const io::RuntimeError&) {
        }
        return ExitStatusOf(error.Category());
    }
}

}  // namespace cli
