#pragma once
// moonkepler-ephem: the ephemeris' geocentric places of the Sun, the Moon and
// the planets for given instants, one line per body.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "astro/Calendar.h"
#include "core/Instant.h"
#include "ephemeris/EphemerisTables.h"
#include "tracking/MoonTruthSource.h"
#include "tracking/Station.h"
#include "cli/CommandLine.h"
#include "cli/SiteArguments.h"

namespace cli {

// What the command line asks for.
struct EphemRequest {
    bool Full = true;      // false: short lunar series, no planetary perturbations
    bool Radians = false;  // angles in radians, 21 significant digits
    bool Help = false;     // print the usage and nothing else
    std::vector<ephemeris::BodyIndex> Bodies;  // in BodyIndex order, each once
    std::vector<astro::JulianDay> Instants;    // in the order given
    std::optional<tracking::Station> Site;     // --site: the Moon as this station sees it
    std::optional<double> FrequencyMHz;        // --frequency: the echo's Doppler at it (needs Site)
    std::optional<tracking::MoonTheory> Moon;  // --moon: the Moon's theory (absent: ELP 2000-82B)
};

// The Moon's theory a request asks for: ELP 2000-82B, the Moon moonkepler-tle
// fits and checks its sets against, unless --moon series, or --short (the
// short lunar series) without --moon.
inline tracking::MoonTheory MoonTheoryOf(const EphemRequest& request)
{
    if (request.Moon) return *request.Moon;
    return request.Full ? tracking::MoonTheory::Elp : tracking::MoonTheory::Series;
}

using EphemParseResult = ParsedCommandLine<EphemRequest>;

// Parses argv[1] .. argv[argc - 1]. Never exits and writes nothing; safe to
// call with any strings.
EphemParseResult ParseEphemArguments(int argc, const char* const argv[]);

// The usage text, lines ended by "\n".
std::string EphemUsage();

// The header line and one body's line for the current tables (after
// ComputeAllBodies and ConvertAllToEquatorial), without the line end.
std::string EphemHeader(bool radians);
std::string EphemLine(astro::JulianDay jd, ephemeris::BodyIndex body, bool radians);

// The Moon's line of --moon elp, in the layout of EphemLine: ELP 2000-82B at
// TT = jd, on the mean ecliptic and equator of date (tracking::ElpMoonOfDate),
// the distance in AU of astro::StartValues.AstronomicalUnit (the unit the
// ephemeris' distances and the TEME Moon's kilometres are converted with).
// Reads no table. Without the line end.
std::string ElpMoonLine(astro::JulianDay jd, bool radians);

// --site and --frequency are read by ParseSite and ParseFrequency (SiteArguments.h).

// The Moon as the station sees it at a UTC instant, viewed with
// tracking::ViewFromStation: the project's full-series Moon in TEME with its
// velocity from the change of its positions over +-60 s
// (tracking::SeriesMoonState), or with MoonTheory::Elp ELP 2000-82B summed
// at the instant with its velocity from direct sums 60 s either side
// (tracking::ElpMoonState). Reads and writes no global state.
// Given:  utcJulianDay  UTC Julian Day
// Check:  2025-03-01 0h UTC from 52 N, 4.5 E, 0 m: azimuth 345.6328 deg,
//         elevation -40.6223 deg, range 366707.79 km, range rate 0.02918 km/s
//         (series).
tracking::TopocentricView MoonFromSite(double utcJulianDay, const tracking::Station& site,
                                       tracking::MoonTheory theory = tracking::MoonTheory::Series);

// The header and one line of the site section, without the line end: the
// instant as a Julian Day and as UTC to the second, "Moon", azimuth,
// elevation (deg, or rad), range (km), range rate (m/s) and, with a
// frequency, the echo's Doppler (Hz).
std::string EphemSiteHeader(bool withDoppler, bool radians);
// A Julian Day as UTC "yyyy-mm-ddThh:mm:ss", rounded to the second.
std::string UtcSecondText(astro::JulianDay jd);
std::string EphemSiteLine(astro::JulianDay jd, const tracking::TopocentricView& view,
                          std::optional<double> frequencyMHz, bool radians);

// The whole command on the given descriptors; the module start-ups must have
// run. Returns the exit status: 0, 2 for a bad command line, 1 when the
// output cannot be written.
int RunEphemCommand(int argc, const char* const argv[], int outputFd, int errorFd);

}  // namespace cli
