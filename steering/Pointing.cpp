/*
 * Turns directions and range rates into what a rotator and a radio are told. Compass azimuths
 * repeat every 360 deg but the rotator's travel does not, so the azimuth functions add whole turns
 * to a direction and compare the results with the limits. PlanPassStart picks the turn for a whole
 * pass; FollowAzimuth then carries it forward from the last value sent, so its caller must keep
 * that value unwrapped. Refraction and Doppler are closed formulas with no state.
 */
#include "steering/Pointing.h"

#include <cmath>
#include <limits>

#include "core/Units.h"
#include "tracking/Station.h"

namespace steering {

namespace {

// The result lies in (-180, 180]: 350 gives -10, and -180 gives 180, so a half turn counts as
// positive.
double Wrap180(double degrees)
{
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped > 180.0) wrapped -= 360.0;
    if (wrapped <= -180.0) wrapped += 360.0;
    return wrapped;
}

bool Inside(double azimuthDeg, const hamlib::RotatorLimits& limits)
{
    return azimuthDeg >= limits.MinAzimuthDeg && azimuthDeg <= limits.MaxAzimuthDeg;
}

// The value of a direction inside the travel nearest to `near`; the direction
// itself clamped to the travel when no whole turn brings it inside.
double NearestInside(double compassDeg, double nearDeg, const hamlib::RotatorLimits& limits)
{
    double best = std::numeric_limits<double>::quiet_NaN();
    // The lowest whole-turn value not below the minimum: compass 300 with a minimum of -180 gives
    // -60.
    const double first = compassDeg + 360.0 * std::ceil((limits.MinAzimuthDeg - compassDeg) / 360.0);
    for (double value = first; value <= limits.MaxAzimuthDeg; value += 360.0) {
        if (std::isnan(best) || std::fabs(value - nearDeg) < std::fabs(best - nearDeg)) best = value;
    }
    if (std::isnan(best)) best = std::fmin(std::fmax(compassDeg, limits.MinAzimuthDeg), limits.MaxAzimuthDeg);
    return best;
}

}  // namespace

double RefractionDeg(double geometricElevationDeg, const Air& air)
{
    if (geometricElevationDeg > 90.0) return 0.0;
    // Besides holding the value, the floor keeps h away from -5.11, where the inner division has
    // its pole.
    const double h = std::fmax(geometricElevationDeg, -1.0);
    const double arcmin = 1.02 / std::tan((h + 10.3 / (h + 5.11)) * core::RadiansPerDegree);
    return arcmin / 60.0 * (air.PressureHpa / 1010.0) * (283.0 / (273.0 + air.TemperatureC));
}

PassStart PlanPassStart(const std::vector<double>& passAzimuthsDeg, const hamlib::RotatorLimits& limits,
                        double presentAzimuthDeg)
{
    PassStart start;
    // No azimuths: the default start, 0 deg with Fits true.
    if (passAzimuthsDeg.empty()) return start;
    // The pass unwrapped from its first azimuth: how far it turns either way.
    double unwrapped = passAzimuthsDeg.front(), low = unwrapped, high = unwrapped;
    for (std::size_t i = 1; i < passAzimuthsDeg.size(); ++i) {
        // Each step is taken the short way, so neighbouring azimuths must be less than half a turn
        // apart: 350 then 10 continues to 370.
        unwrapped += Wrap180(passAzimuthsDeg[i] - passAzimuthsDeg[i - 1]);
        low = std::fmin(low, unwrapped);
        high = std::fmax(high, unwrapped);
    }
    const double first = passAzimuthsDeg.front();
    bool found = false;
    // Every whole-turn shift that puts the pass's lowest azimuth inside.
    const double lowestShift = 360.0 * std::ceil((limits.MinAzimuthDeg - low) / 360.0);
    // Low and high shift together, so testing high suffices once low is inside. A pass spanning
    // 100 to 260 in a travel of -180 to 180 has shift 0, and 260 > 180 leaves nothing found.
    for (double shift = lowestShift; high + shift <= limits.MaxAzimuthDeg; shift += 360.0) {
        const double candidate = first + shift;
        if (!found || std::fabs(candidate - presentAzimuthDeg) < std::fabs(start.AzimuthDeg - presentAzimuthDeg))
            start.AzimuthDeg = candidate;
        found = true;
    }
    if (found) return start;
    // Nothing keeps all of it: the start that stays inside longest.
    start.Fits = false;
    start.AzimuthDeg = NearestInside(first, presentAzimuthDeg, limits);
    // Below any real run, so the first candidate inside the travel replaces the NearestInside
    // value, which stands only when no whole turn fits.
    double bestRun = -1.0;
    const double firstInside = first + 360.0 * std::ceil((limits.MinAzimuthDeg - first) / 360.0);
    for (double candidate = firstInside; candidate <= limits.MaxAzimuthDeg; candidate += 360.0) {
        double value = candidate;
        std::size_t run = 1;
        for (; run < passAzimuthsDeg.size(); ++run) {
            value += Wrap180(passAzimuthsDeg[run] - passAzimuthsDeg[run - 1]);
            if (!Inside(value, limits)) break;
        }
        // Strictly longer: on equal runs the lowest candidate stays, whatever the present azimuth.
        if (static_cast<double>(run) > bestRun) {
            bestRun = static_cast<double>(run);
            start.AzimuthDeg = candidate;
        }
    }
    return start;
}

FollowedAzimuth FollowAzimuth(double lastSentDeg, double compassAzimuthDeg, const hamlib::RotatorLimits& limits)
{
    FollowedAzimuth followed;
    // May pass 360: from 350 to compass 10 gives 370, kept in a travel of 0 to 450. In 0 to 360 it
    // falls outside, and the result is 10 with Swung set.
    const double next = lastSentDeg + Wrap180(compassAzimuthDeg - lastSentDeg);
    if (Inside(next, limits)) {
        followed.AzimuthDeg = next;
        return followed;
    }
    followed.AzimuthDeg = NearestInside(compassAzimuthDeg, lastSentDeg, limits);
    followed.Swung = true;
    return followed;
}

RadioFrequencies FrequenciesFor(double keptHz, Keep keep, double rangeRateKmPerS, double farRangeRateKmPerS)
{
    // Receding stations (positive rates) make k less than 1: 1296 MHz with both at +0.3 km/s
    // arrives about 2594 Hz low.
    const double k = 1.0 - (rangeRateKmPerS + farRangeRateKmPerS) / tracking::SpeedOfLightKmPerS;
    RadioFrequencies f;
    if (keep == Keep::Transmit) {
        f.TransmitHz = keptHz;
        f.ReceiveHz = keptHz * k;
    } else if (keep == Keep::AtMoon) {
        // One leg only, so the partner's rate does not enter.
        const double own = 1.0 - rangeRateKmPerS / tracking::SpeedOfLightKmPerS;
        f.TransmitHz = keptHz / own;
        f.ReceiveHz = keptHz * own;
    } else {
        f.ReceiveHz = keptHz;
        f.TransmitHz = keptHz / k;
    }
    f.ReceiveWholeHz = std::llround(f.ReceiveHz);
    f.TransmitWholeHz = std::llround(f.TransmitHz);
    return f;
}

}  // namespace steering
