#pragma once
// The track: every interval of the clock the Moon of ELP 2000-82B is
// computed for the station; the rotator is sent its azimuth and elevation
// when the Moon has moved, or will have moved by the next look (an interval
// on, or as far as the last look came late), more than the tolerance from
// the last position sent, the radio its Doppler-corrected frequencies when
// their whole hertz change, both only while the Moon stands above the
// minimum elevation. A
// lost daemon is tried again with a backoff and given the track afresh.
// Every wait is bounded and ends when the stop descriptor becomes readable.
// Each command sent is one tab-separated line of the log.

#include <chrono>
#include <optional>

#include "hamlib/Connection.h"
#include "io/TextSink.h"
#include "steering/Pointing.h"
#include "tracking/Station.h"

namespace steering {

struct ParkPosition {
    double AzimuthDeg = 0.0;
    double ElevationDeg = 0.0;
};

struct TrackSettings {
    tracking::Station Site;
    std::optional<tracking::Station> Partner;           // a second station: the Doppler of its contact
    std::optional<hamlib::ResolvedEndpoint> Rotator;    // rotctld
    std::optional<hamlib::ResolvedEndpoint> Radio;      // rigctld
    std::optional<double> FrequencyHz;                  // the kept frequency
    Keep Kept = Keep::Transmit;
    std::optional<long long> TransverterHz;             // its local oscillator: the radio is sent |f - LO|
    double ToleranceDeg = 0.1;                          // on either axis; 0: every interval
    double IntervalSeconds = 1.0;                       // of the clock
    double MinElevationDeg = 0.0;                       // >= 0
    std::optional<ParkPosition> Park;                   // below MinElevation and at the end
    std::optional<Air> Refraction;                      // absent: geometric elevations
    bool DryRun = false;                                // log the commands, connect to nothing
    std::optional<double> ClockFromUtcJulianDay;        // a simulated clock from this instant
    double ClockRate = 1.0;                             // its speed
    std::optional<double> UntilUtcJulianDay;            // end when the clock reaches it
    std::chrono::milliseconds ReplyTimeout{1500};       // connect, send, reply
};

// The log's header row, without its line end.
const char* TrackLogHeader();

// Runs the track until the stop descriptor is readable (a signalfd for
// SIGINT and SIGTERM; -1 for none) or the clock reaches Until. Writes the
// log to `log` and what happened to the connections to `messages`; parks at
// the end when asked and a rotator is connected. Returns 0; throws
// io::RuntimeError when the log cannot be written.
int RunTrack(const TrackSettings& settings, io::TextSink& log, io::TextSink& messages, int stopFd);

}  // namespace steering
