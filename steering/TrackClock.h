#pragma once
// The clock a track runs on: the system's UTC, or a simulated UTC that
// starts at a given instant and runs N times faster than real time (for
// tests and rehearsals). Both are read against the monotonic clock, so
// that a step of the system clock does not move a simulated track.

#include <chrono>
#include <string>

namespace steering {

class TrackClock {
public:
    using Steady = std::chrono::steady_clock;

    // The system's UTC (its seconds since 1970 leave out leap seconds, as
    // UTC days do).
    static TrackClock System();
    // UTC Julian Day `fromUtcJulianDay` now, running `rate` times real time (rate > 0).
    static TrackClock Simulated(double fromUtcJulianDay, double rate);

    // The clock's UTC now, Julian Day.
    double NowJulianDay() const;
    // The real instant at which the clock reads the given UTC (held within
    // 1e9 s, 30 years, of now).
    Steady::time_point RealTimeOf(double utcJulianDay) const;
    double Rate() const { return Rate_; }

private:
    TrackClock(double atStart, double rate) : StartJulianDay_(atStart), Rate_(rate), Start_(Steady::now()) {}
    double StartJulianDay_;
    double Rate_;
    Steady::time_point Start_;
};

// A UTC Julian Day as ISO 8601 to the millisecond: "2025-03-01T00:00:00.000Z".
std::string IsoUtc(double utcJulianDay);

}  // namespace steering
