/*
 * Turns replies into checked numbers and settings into command text, without touching a connection
 * itself. The parsers look up named fields in a Reply and give nothing unless each field they need
 * is present and valid. Angles share one strict number reader, while frequencies are read digit by
 * digit as whole hertz.
 */
#include "hamlib/Devices.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hamlib {

namespace {

// The whole text as a finite number.
std::optional<double> Number(const std::optional<std::string>& text)
{
    if (!text || text->empty()) return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on a range error but leaves it alone on success, so an older error would
    // refuse a good number.
    errno = 0;
    const double value = std::strtod(text->c_str(), &end);
    // The end check refuses trailing text ("10.00x"); isfinite is needed because strtod also
    // accepts "inf" and "nan".
    if (errno != 0 || end != text->c_str() + text->size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<RotatorLimits> ParseRotatorLimits(const Reply& reply)
{
    const auto minAz = Number(reply.Field("Minimum Azimuth")), maxAz = Number(reply.Field("Maximum Azimuth"));
    const auto minEl = Number(reply.Field("Minimum Elevation")), maxEl = Number(reply.Field("Maximum Elevation"));
    if (!minAz || !maxAz || !minEl || !maxEl) return std::nullopt;
    if (!(*minAz < *maxAz) || *maxAz - *minAz > 720.0 || !(*minEl < *maxEl) || *minEl < -90.0 || *maxEl > 180.0)
        return std::nullopt;
    return RotatorLimits{*minAz, *maxAz, *minEl, *maxEl};
}

std::optional<RotatorPosition> ParseRotatorPosition(const Reply& reply)
{
    const auto az = Number(reply.Field("Azimuth")), el = Number(reply.Field("Elevation"));
    if (!az || !el) return std::nullopt;
    return RotatorPosition{*az, *el};
}

std::string SetPositionCommand(double azimuthDeg, double elevationDeg)
{
    char text[64];
    std::snprintf(text, sizeof text, "P %.3f %.3f", azimuthDeg, elevationDeg);
    return text;
}

std::string SetFrequencyCommand(long long hz) { return "F " + std::to_string(hz); }

std::string SetSplitFrequencyCommand(long long hz) { return "I " + std::to_string(hz); }

std::optional<long long> ParseFrequency(const Reply& reply)
{
    const std::optional<std::string> text = reply.Field("Frequency");
    if (!text || text->empty()) return std::nullopt;
    long long value = 0;
    for (const char c : *text) {
        // Tested before the multiplication, so the largest result is 10000000000009 and cannot
        // overflow; a sign or decimal point is refused too.
        if (c < '0' || c > '9' || value > 1000000000000LL) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace hamlib
