#pragma once
// moonkepler-ephem track: the command line that steers a rotator and a
// radio at the Moon through Hamlib's daemons (steering::RunTrack).

#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "hamlib/Connection.h"
#include "steering/TrackLoop.h"

namespace cli {

// What the track's command line asks for: the settings, with the daemons
// named but not yet looked up.
struct TrackRequest {
    steering::TrackSettings Settings;
    std::optional<hamlib::Endpoint> Rotator, Radio;
    bool Help = false;
};

using TrackParseResult = ParsedCommandLine<TrackRequest>;

// Parses argv[2] .. argv[argc - 1] (argv[1] is "track"). Writes nothing.
TrackParseResult ParseTrackArguments(int argc, const char* const argv[]);

// The usage text of the subcommand, lines ended by "\n".
std::string TrackUsage();

// The whole subcommand on the given descriptors: SIGINT and SIGTERM are
// taken through a signalfd for the run (blocked, then restored) and end the
// track cleanly. Exit status 0 (the track ended), 2 for a bad command line
// or a daemon's name that does not resolve, 1 when the log cannot be written.
int RunTrackCommand(int argc, const char* const argv[], int outputFd, int errorFd);

}  // namespace cli
