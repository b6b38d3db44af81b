/*
 * Keeps a UTC as a start instant plus scaled elapsed time, and prints instants as text. The start
 * Julian Day is paired with a steady-clock reading at construction; NowJulianDay maps real time to
 * UTC from that pair and RealTimeOf maps back.
 */
#include "steering/TrackClock.h"

#include <cmath>
#include <cstdio>

#include "core/Calendar.h"
#include "core/Units.h"

namespace steering {

namespace {

// 1970-01-01 0h UTC.
constexpr double UnixEpochJulianDay = 2440587.5;

}  // namespace

TrackClock TrackClock::System()
{
    // The system clock is read just this once; later readings advance by the steady clock alone.
    const double seconds =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return TrackClock(UnixEpochJulianDay + seconds / core::SecondsPerDay, 1.0);
}

TrackClock TrackClock::Simulated(double fromUtcJulianDay, double rate) { return TrackClock(fromUtcJulianDay, rate); }

double TrackClock::NowJulianDay() const
{
    const double elapsed = std::chrono::duration<double>(Steady::now() - Start_).count();
    return StartJulianDay_ + elapsed * Rate_ / core::SecondsPerDay;
}

// Inverse of NowJulianDay: at rate 60, an instant one hour after the start is 60 real seconds
// after Start_.
TrackClock::Steady::time_point TrackClock::RealTimeOf(double utcJulianDay) const
{
    // Held within 30 years either way, which a steady clock's nanoseconds hold.
    const double realSeconds =
        std::fmax(-1e9, std::fmin(1e9, (utcJulianDay - StartJulianDay_) * core::SecondsPerDay / Rate_));
    return Start_ + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(realSeconds));
}

std::string IsoUtc(double utcJulianDay)
{
    // Whole milliseconds from the day's 0h, carried into the next day at 86400000.
    const double shifted = utcJulianDay + 0.5;
    // Julian Days begin at noon; the half-day shift makes the whole part change at 0h, so
    // 2440587.5 becomes day 2440588 with 0 ms.
    long long day = static_cast<long long>(std::floor(shifted));
    long long ms = std::llround((shifted - static_cast<double>(day)) * core::SecondsPerDay * 1000.0);
    // Rounding within half a millisecond of midnight reaches a full day, which would otherwise
    // print as hour 24.
    if (ms >= 86400000LL) {
        ms -= 86400000LL;
        ++day;
    }
    const core::CivilDate date = core::DateOfJulianDayNumber(day);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(date.Year),
                  date.Month, date.Day, ms / 3600000LL, ms / 60000LL % 60, ms / 1000LL % 60, ms % 1000LL);
    return text;
}

}  // namespace steering
