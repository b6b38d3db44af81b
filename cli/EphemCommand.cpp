#include "cli/EphemCommand.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "cli/CommandLine.h"
#include "ephemeris/Ephemeris.h"
#include "io/RuntimeError.h"
#include "tracking/ElpMoon.h"
#include "tracking/StationCheck.h"
#include "monthly/TextOutput.h"
#include "io/TextSink.h"
#include "cli/SiteArguments.h"

namespace app {

namespace {

using ephemeris::BodyIndex;

constexpr const char* ProgramName = "moonkepler-ephem";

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

const char* NameOf(BodyIndex body)
{
    for (const BodyName& b : Bodies) {
        if (b.Body == body) return b.Name;
    }
    return "?";
}

// Exactly `count` decimal digits at text[position].
bool ReadDigits(std::string_view text, std::size_t position, std::size_t count, int& value)
{
    if (position + count > text.size()) return false;
    value = 0;
    for (std::size_t i = position; i < position + count; ++i) {
        if (!IsDecimalDigit(text[i])) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int month, int year)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

std::string RangeText()
{
    return "outside the ephemeris range JD " + FormatReal(EarliestJulianDay, 0, 0) + " to " +
           FormatReal(LatestJulianDay, 0, 0) + " (30000 years either side of 1900)";
}

// YYYY-MM-DD[Thh:mm[:ss]], the year of 1 to 5 digits.
bool ParseCalendarInstant(std::string_view text, astro::JulianDay& jd, std::string& error)
{
    std::size_t yearDigits = 0;
    while (yearDigits < text.size() && IsDecimalDigit(text[yearDigits])) ++yearDigits;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const std::size_t p = yearDigits;
    bool shape = yearDigits >= 1 && yearDigits <= 5 && ReadDigits(text, 0, yearDigits, year) &&
                 p < text.size() && text[p] == '-' && ReadDigits(text, p + 1, 2, month) &&
                 p + 3 < text.size() && text[p + 3] == '-' && ReadDigits(text, p + 4, 2, day);
    std::size_t end = p + 6;
    if (shape && end < text.size()) {
        shape = text[end] == 'T' && ReadDigits(text, end + 1, 2, hour) && end + 3 < text.size() &&
                text[end + 3] == ':' && ReadDigits(text, end + 4, 2, minute);
        end += 6;
        if (shape && end < text.size()) {
            shape = text[end] == ':' && ReadDigits(text, end + 1, 2, second);
            end += 3;
        }
    }
    if (!shape || end != text.size()) {
        error = "not a Julian Day or a calendar instant YYYY-MM-DD[Thh:mm[:ss]]";
        return false;
    }
    if (year < 1) {
        error = "calendar years begin at 1; give earlier instants as Julian Days";
        return false;
    }
    if (month < 1 || month > 12) {
        error = "month must be 01 to 12";
        return false;
    }
    if (day < 1 || day > DaysInMonth(month, year)) {
        error = "day must be 01 to " + std::to_string(DaysInMonth(month, year));
        return false;
    }
    if (hour > 23 || minute > 59 || second > 59) {
        error = "time of day must be 00:00:00 to 23:59:59";
        return false;
    }
    // DateToJulianDay takes a 16-bit year; every later year is out of range anyway.
    if (year > 32767) {
        error = RangeText();
        return false;
    }
    const long double secondsOfDay = static_cast<long double>(hour * 3600 + minute * 60 + second);
    jd = astro::DateToJulianDay(static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
                                static_cast<std::int16_t>(year)) +
         secondsOfDay / 86400.0L;
    return true;
}

bool ParseBody(std::string_view name, EphemRequest& request, std::string& error)
{
    for (const BodyName& b : Bodies) {
        if (name != b.Name) continue;
        bool present = false;
        for (const BodyIndex body : request.Bodies) present = present || body == b.Body;
        if (!present) {
            std::size_t at = 0;
            while (at < request.Bodies.size() && request.Bodies[at] < b.Body) ++at;
            request.Bodies.insert(request.Bodies.begin() + static_cast<long>(at), b.Body);
        }
        return true;
    }
    error = "unknown body " + QuotedArgument(name) + " (one of Sun, Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune, Moon)";
    return false;
}

EphemParseResult Failure(std::string error)
{
    EphemParseResult result;
    result.Error = std::move(error);
    return result;
}

// Enough significant digits for an extended value to read back the same.
std::string RoundTripText(long double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", value);
    return text;
}

std::string AngleText(long double radians, bool inRadians)
{
    return inRadians ? RoundTripText(radians) : FormatReal(astro::RadToDeg(radians), 0, 6);
}

bool TakeSite(std::string_view text, EphemRequest& request, std::string& error)
{
    if (request.Site) {
        error = "option --site given twice";
        return false;
    }
    tracking::Station station;
    if (!ParseSite(text, station, error)) {
        error = "option --site: " + error;
        return false;
    }
    request.Site = station;
    return true;
}

bool TakeFrequency(std::string_view text, EphemRequest& request, std::string& error)
{
    if (request.FrequencyMHz) {
        error = "option --frequency given twice";
        return false;
    }
    double megahertz = 0.0;
    if (!ParseFrequency(text, megahertz, error)) return false;
    request.FrequencyMHz = megahertz;
    return true;
}

// The instants --moon elp takes: the years 1 to 9999 that fit and check take
// ELP 2000-82B for. Beyond them the IAU 1976 precession its J2000 places are
// carried to the date with leaves the ecliptic (at 31900 the Moon would stand
// 64 degrees from it).
constexpr long double ElpFirstJulianDay = 1721423.5L;  // 0001-01-01 0h
constexpr long double ElpEndJulianDay = 5373484.5L;    // 10000-01-01 0h

// --moon series|elp: the Moon's theory, given once.
bool TakeMoon(std::string_view text, EphemRequest& request, std::string& error)
{
    if (request.Moon) {
        error = "option --moon given twice";
        return false;
    }
    tracking::MoonTheory theory = tracking::MoonTheory::Series;
    if (!tracking::ParseMoonTheory(text, theory)) {
        error = "option --moon: " + QuotedArgument(text) + " is not series or elp";
        return false;
    }
    request.Moon = theory;
    return true;
}

// One place line from its five values: angles in radians, distance in AU.
std::string PlaceLine(astro::JulianDay jd, const char* name, long double longitude, long double latitude,
                      long double distance, long double rightAscension, long double declination, bool radians)
{
    std::string line = radians ? RoundTripText(jd) : FormatReal(jd, 0, 6);
    line += ' ';
    line += name;
    line += ' ' + AngleText(longitude, radians);
    line += ' ' + AngleText(latitude, radians);
    line += ' ' + (radians ? RoundTripText(distance) : FormatReal(distance, 0, 9));
    line += ' ' + AngleText(rightAscension, radians);
    line += ' ' + AngleText(declination, radians);
    return line;
}

}  // namespace

tracking::TopocentricView MoonFromSite(double utcJulianDay, const tracking::Station& site, tracking::MoonTheory theory)
{
    const tracking::TruthState moon = theory == tracking::MoonTheory::Elp ? tracking::ElpMoonState(utcJulianDay)
                                                                          : tracking::SeriesMoonState(utcJulianDay);
    return tracking::ViewFromStation(site, utcJulianDay, moon.Position, moon.Velocity);
}

std::string EphemSiteHeader(bool withDoppler)
{
    return std::string("JD body azimuth elevation range range_rate") + (withDoppler ? " doppler" : "");
}

std::string EphemSiteLine(astro::JulianDay jd, const tracking::TopocentricView& view,
                          std::optional<double> frequencyMHz, bool radians)
{
    constexpr long double RadiansPerDegree = 3.14159265358979323846264338327950288L / 180.0L;
    auto value = [radians](double v, int decimals) {
        return radians ? RoundTripText(static_cast<long double>(v)) : FormatReal(static_cast<long double>(v), 0, decimals);
    };
    std::string line = radians ? RoundTripText(jd) : FormatReal(jd, 0, 6);
    line += " Moon";
    line += ' ' + AngleText(static_cast<long double>(view.AzimuthDeg) * RadiansPerDegree, radians);
    line += ' ' + AngleText(static_cast<long double>(view.ElevationDeg) * RadiansPerDegree, radians);
    line += ' ' + value(view.RangeKm, 3);
    line += ' ' + value(view.RangeRateKmPerS, 6);
    if (frequencyMHz) line += ' ' + value(tracking::EchoDopplerHz(*frequencyMHz * 1e6, view.RangeRateKmPerS), 1);
    return line;
}

bool ParseInstant(std::string_view text, astro::JulianDay& jd, std::string& error)
{
    if (IsPlainDecimal(text)) {
        // The decimal point of the "C" locale: the program never sets another.
        const std::string copy(text);
        jd = std::strtold(copy.c_str(), nullptr);
    } else if (!ParseCalendarInstant(text, jd, error)) {
        return false;
    }
    if (!(jd >= EarliestJulianDay && jd <= LatestJulianDay)) {  // also NaN
        error = RangeText();
        return false;
    }
    return true;
}

EphemParseResult ParseEphemArguments(int argc, const char* const argv[])
{
    EphemParseResult result;
    EphemRequest& request = result.Request;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        if (!optionsEnded && LooksLikeOption(arg)) {
            std::string error;
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--help" || arg == "-h") {
                request.Help = true;
                result.Ok = true;
                return result;
            } else if (arg == "--short") {
                request.Full = false;
            } else if (arg == "--radians") {
                request.Radians = true;
            } else if (arg == "--body") {
                if (i + 1 >= argc || argv[i + 1] == nullptr) return Failure("option --body needs a body name");
                if (!ParseBody(argv[++i], request, error)) return Failure(error);
            } else if (arg.substr(0, 7) == "--body=") {
                if (!ParseBody(arg.substr(7), request, error)) return Failure(error);
            } else if (arg == "--site") {
                if (i + 1 >= argc || argv[i + 1] == nullptr) return Failure("option --site needs LAT,LON[,HEIGHT_M]");
                if (!TakeSite(argv[++i], request, error)) return Failure(error);
            } else if (arg.substr(0, 7) == "--site=") {
                if (!TakeSite(arg.substr(7), request, error)) return Failure(error);
            } else if (arg == "--frequency") {
                if (i + 1 >= argc || argv[i + 1] == nullptr) return Failure("option --frequency needs MHz");
                if (!TakeFrequency(argv[++i], request, error)) return Failure(error);
            } else if (arg.substr(0, 12) == "--frequency=") {
                if (!TakeFrequency(arg.substr(12), request, error)) return Failure(error);
            } else if (arg == "--moon") {
                if (i + 1 >= argc || argv[i + 1] == nullptr) return Failure("option --moon needs series or elp");
                if (!TakeMoon(argv[++i], request, error)) return Failure(error);
            } else if (arg.substr(0, 7) == "--moon=") {
                if (!TakeMoon(arg.substr(7), request, error)) return Failure(error);
            } else {
                return Failure("unknown option " + QuotedArgument(arg));
            }
            continue;
        }
        astro::JulianDay jd = 0.0L;
        std::string error;
        if (!ParseInstant(arg, jd, error)) return Failure("bad instant " + QuotedArgument(arg) + ": " + error);
        request.Instants.push_back(jd);
    }
    if (request.Instants.empty()) return Failure("no instant given");
    if (request.FrequencyMHz && !request.Site) return Failure("option --frequency needs --site");
    // --short is the short lunar series: with ELP's Moon it would mean the
    // planets alone, which is not what it says.
    if (!request.Full && MoonTheoryOf(request) == tracking::MoonTheory::Elp)
        return Failure("option --moon elp excludes --short (the short lunar series)");
    if (MoonTheoryOf(request) == tracking::MoonTheory::Elp) {
        for (const astro::JulianDay jd : request.Instants) {
            if (jd < ElpFirstJulianDay || jd >= ElpEndJulianDay)
                return Failure("option --moon elp: instant JD " + FormatReal(jd, 0, 6) +
                               " lies outside the years 1 to 9999 (JD 1721423.5 to 5373484.5)");
        }
    }
    if (request.Bodies.empty()) {
        for (const BodyName& b : Bodies) request.Bodies.push_back(b.Body);
    }
    result.Ok = true;
    return result;
}

std::string EphemUsage()
{
    return "usage: moonkepler-ephem [--short] [--radians] [--body NAME]...\n"
           "         [--moon series|elp] [--site LAT,LON[,HEIGHT_M] [--frequency MHZ]]\n"
           "         INSTANT...\n"
           "Geocentric places from moonkepler's ephemeris: for each INSTANT one line per\n"
           "body with the Julian Day, the body, the ecliptic longitude and latitude, the\n"
           "distance (AU), the right ascension and the declination, geometric and of\n"
           "the mean ecliptic and equinox of date.\n"
           "  INSTANT      a Julian Day (2448724.5) or a UT calendar instant (1992-04-12,\n"
           "               1992-04-12T06:30, 1992-04-12T06:30:15), used as the time\n"
           "               argument unchanged; within 30000 years of 1900\n"
           "  --short      the short lunar series and no planetary perturbations\n"
           "  --radians    angles in radians and every value with 21 significant digits\n"
           "               (default: angles in degrees with 6 decimals, distances with 9)\n"
           "  --body NAME  only the named body, may be repeated: Sun, Mercury, Venus,\n"
           "               Mars, Jupiter, Saturn, Uranus, Neptune, Moon (default: all)\n"
           "  --moon series|elp\n"
           "               the Moon of the Moon's line and of --site: moonkepler's lunar\n"
           "               series (default) or ELP 2000-82B (libnova), precessed to the\n"
           "               mean ecliptic and equator of date (IAU 1976); not with --short\n"
           "  --site LAT,LON[,HEIGHT_M]\n"
           "               after the places, the Moon as this station sees it at each\n"
           "               INSTANT taken as UTC: azimuth (from north through east) and\n"
           "               elevation (deg), range (km), range rate (km/s, positive when\n"
           "               receding); geodetic latitude -90..90 and east longitude\n"
           "               -360..360 in degrees, height -500..10000 m on WGS-84\n"
           "  --frequency MHZ\n"
           "               with --site, also the two-way (moonbounce) Doppler of the\n"
           "               echo at MHZ (0 < MHZ <= 300000), Hz: -2 f rdot / c\n"
           "  --help       this text\n";
}

std::string EphemHeader() { return "JD body longitude latitude distance right_ascension declination"; }

std::string EphemLine(astro::JulianDay jd, BodyIndex body, bool radians)
{
    using namespace ephemeris;
    return PlaceLine(jd, NameOf(body), GeoLongitude[body], GeoLatitude[body], GeoDistance[body], RightAscension[body],
                     Declination[body], radians);
}

std::string ElpMoonLine(astro::JulianDay jd, bool radians)
{
    const tracking::MeanPlaceOfDate place = tracking::ElpMoonOfDate(static_cast<double>(jd));
    const long double kmPerAu = astro::AstronomicalUnitValue / 1000.0L;
    return PlaceLine(jd, NameOf(ephemeris::Moon), place.LongitudeRad, place.LatitudeRad,
                     static_cast<long double>(place.DistanceKm) / kmPerAu, place.RightAscensionRad,
                     place.DeclinationRad, radians);
}

int RunEphemCommand(int argc, const char* const argv[], int outputFd, int errorFd)
{
    FileSink output(outputFd, "write standard output");
    FileSink errors(errorFd, "write standard error");
    const EphemParseResult parsed = ParseEphemArguments(argc, argv);
    try {
        if (!parsed.Ok) {
            try {
                errors.Write(std::string(ProgramName) + ": " + parsed.Error + "\n" + EphemUsage());
            } catch (const RuntimeError&) {
                // Nowhere left to report it; the status still says it.
            }
            return 2;
        }
        const EphemRequest& request = parsed.Request;
        if (request.Help) {
            output.Write(EphemUsage());
            return 0;
        }
        output.Write(EphemHeader() + "\n");
        // The site section follows the places of every instant, so that
        // their lines stay as they are without --site.
        std::string siteLines;
        for (const astro::JulianDay jd : request.Instants) {
            // The full evaluation: the lines of the planets read their
            // geocentric entries, which only ComputeAllBodies writes.
            ephemeris::ComputeAllBodies(astro::CenturiesSince1900(jd), request.Full);
            ephemeris::ConvertAllToEquatorial();
            std::string block;
            const bool elp = MoonTheoryOf(request) == tracking::MoonTheory::Elp;
            for (const BodyIndex body : request.Bodies) {
                block += (elp && body == ephemeris::Moon ? ElpMoonLine(jd, request.Radians)
                                                         : EphemLine(jd, body, request.Radians)) +
                         "\n";
            }
            output.Write(block);
            // After the instant's lines: MoonFromSite overwrites the tables.
            if (request.Site) {
                siteLines += EphemSiteLine(jd, MoonFromSite(static_cast<double>(jd), *request.Site, MoonTheoryOf(request)),
                                           request.FrequencyMHz, request.Radians) +
                             "\n";
            }
        }
        if (request.Site) output.Write(EphemSiteHeader(request.FrequencyMHz.has_value()) + "\n" + siteLines);
        return 0;
    } catch (const RuntimeError& error) {
        try {
            errors.Write(std::string(ProgramName) + ": cannot " + error.Location + ": " + std::strerror(error.Code) + "\n");
        } catch (const RuntimeError&) {
        }
        return 1;
    }
}

}  // namespace app
