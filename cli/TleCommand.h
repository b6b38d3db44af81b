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

#include "cli/CommandLine.h"
#include "feed/Serve.h"
#include "tle/Subcommands.h"

namespace cli {

enum class TleSubcommand { None, Help, Version, Propagate, Check, Fit, Serve };

// What the command line asks for: the subcommand and its record, parsed
// straight into (each option's reader writes the records of the subcommands
// that take it); the records are what the subcommands run on.
struct TleRequest {
    TleSubcommand Subcommand = TleSubcommand::None;
    tle::PropagateRequest Propagate;
    tle::CheckRequest Check;
    tle::FitRequest Fit;
    feed::ServeRequest Serve;
    // check, fit: the IERS finals2000A file (--iers), read into the record's
    // Ut1 when the command runs; serve reads it itself (ServeRequest::IersPath).
    std::string IersPath;
};

using TleParseResult = ParsedCommandLine<TleRequest>;

// Parses argv[1] .. argv[argc - 1]. Never exits and writes nothing.
TleParseResult ParseTleArguments(int argc, const char* const argv[]);

// The usage text, lines ended by "\n".
std::string TleUsage();

// The whole command on the given descriptors; the module start-ups must have
// run. Returns one of the exit statuses of tle/Subcommands.h.
int RunTleCommand(int argc, const char* const argv[], int outputFd, int errorFd);

}  // namespace cli
