#pragma once
// moonkepler-tle: element sets for SGP4/SDP4 trackers.
//   propagate  positions and velocities of sets in TEME, in the layout of the
//              published verification run
//   check      how far each set points off the Moon of the ephemeris
//   fit        least-squares Moon sets for calendar months or spans of days or
//              hours
//   serve      the current and next sets over HTTP, for trackers that fetch them

#include <optional>
#include <string>
#include <vector>

#include "elements/ElementSetText.h"
#include "tracking/MoonTruthSource.h"
#include "tracking/Station.h"

namespace app {

enum class TleSubcommand { None, Help, Version, Propagate, Check, Fit, Serve };

// What the command line asks for.
struct TleRequest {
    TleSubcommand Subcommand = TleSubcommand::None;
    bool IgnoreChecksums = false;
    std::vector<std::string> Files;  // propagate, check

    // propagate: minutes from epoch; unset: each set's own window, else 0 to 1440 by 120
    bool HasMinuteWindow = false;
    double FromMinutes = 0.0;
    double ToMinutes = 0.0;
    double StepMinutes = 0.0;

    // check: UTC Julian Days; unset: the window each set names, else seven days from its epoch
    // fit: the start and end of the spans (whole hours), instead of YEAR [MONTH]
    bool HasFrom = false;
    bool HasTo = false;
    double FromUtc = 0.0;
    double ToUtc = 0.0;
    double CheckStepMinutes = 60.0;
    std::optional<tracking::Station> Site;     // check: the errors as this station sees them; fit: the station fitted for
    std::optional<double> FrequencyMHz;        // --frequency: and the echo's Doppler error (needs Site)
    std::optional<double> MinElevationDeg;     // --min-elevation: from which the Moon counts (needs Site)

    // fit
    int Year = 0;
    int Month = 0;     // 1..12, 0: the whole year
    int SpanHours = 0;  // 1..744, 0: calendar months
    bool HasSpan = false;
    sgp4::TextFormat Format = sgp4::TextFormat::TwoLine;  // tle, amsat or omm
    long CatalogNumber = 99999;
    bool LeastSquaresOnly = false;  // no reweighting toward the smallest largest error
    int Threads = 0;                // 0: every core (check: the truth's nodes)
    tracking::MoonTheory Moon = tracking::MoonTheory::Elp;  // check, fit: the truth
    bool DirectionOnly = false;                 // fit: on the direction alone
    bool Doppler = false;                       // fit: on the direction and the range rate

    // serve (also CatalogNumber)
    int ServeSpanHours = 26;  // serve's default window: 1..72 hours
    std::string ListenHost = "127.0.0.1";
    int ListenPort = 8080;  // 0: a free port
    std::string CacheDir;

    std::string TablePath;  // check, fit: every sample as CSV
    std::string PlotPath;   // check, fit: the errors as an SVG picture
};

struct TleParseResult {
    bool Ok = false;
    std::string Error;  // when not Ok: one line naming the bad argument
    TleRequest Request;
};

// Parses argv[1] .. argv[argc - 1]. Never exits and writes nothing.
TleParseResult ParseTleArguments(int argc, const char* const argv[]);

// The usage text, lines ended by "\n".
std::string TleUsage();

// The whole command on the given descriptors; the module start-ups must have
// run. Returns one of the exit statuses of tle/Subcommands.h.
int RunTleCommand(int argc, const char* const argv[], int outputFd, int errorFd);

}  // namespace app
