#pragma once
// The commands of rotctld and rigctld that a tracker sends, and the
// values read from their replies. Text only: Connection carries them.

#include <optional>
#include <string>

#include "hamlib/Connection.h"

namespace hamlib {

// A rotator's travel, deg, as \dump_state gives it ("Minimum Azimuth:
// -180.000000" and so on). The dummy rotator travels -180 ... 450 in
// azimuth, 0 ... 90 in elevation.
struct RotatorLimits {
    double MinAzimuthDeg = 0.0;
    double MaxAzimuthDeg = 360.0;
    double MinElevationDeg = 0.0;
    double MaxElevationDeg = 90.0;
};

// The limits from a \dump_state reply; nothing when a value is missing, not
// a number, or the ranges are empty or wider than two turns.
std::optional<RotatorLimits> ParseRotatorLimits(const Reply& reply);

// A position reply of "p" ("Azimuth: 10.00", "Elevation: 5.00").
struct RotatorPosition {
    double AzimuthDeg = 0.0;
    double ElevationDeg = 0.0;
};
std::optional<RotatorPosition> ParseRotatorPosition(const Reply& reply);

// "P az el" with three decimals (a thousandth of a degree, below what any
// rotator resolves and a tenth of the pointing this tool is held to).
std::string SetPositionCommand(double azimuthDeg, double elevationDeg);

// "F hz" (the receive VFO), "I hz" (the split transmit frequency), "S 1 VFOB"
// (split on, transmitting on VFO B): whole hertz.
std::string SetFrequencyCommand(long long hz);
std::string SetSplitFrequencyCommand(long long hz);
inline const char* SplitOnCommand() { return "S 1 VFOB"; }

// The frequency of an "f" reply ("Frequency: 10368000000"), Hz.
std::optional<long long> ParseFrequency(const Reply& reply);

}  // namespace hamlib
