#pragma once
// What a Moon set is fitted on: the direction alone, or with the distance,
// or with the range rate of the propagator's velocity output, or the worst
// direction seen from anywhere on the Earth.

namespace fitting {

// What a set is fitted on, besides the direction.
enum class FitObjective {
    Direction,              // the direction alone
    DirectionAndRange,      // and the distance
    DirectionAndRangeRate,  // and the range rate of the propagator's velocity output
    // The worst topocentric direction over stations spread over the whole
    // Earth, each while the Moon is up there; the set fitted on the
    // direction and range instead unless the minimax set's worst is lower
    // by MinimaxGainToKeep (fitting/MoonFit.h).
    WorstStationDirection,
};

// The text the fit's summary names an objective by: "direction",
// "direction and range", "direction and range rate", "the worst station's
// direction".
const char* FitObjectiveText(FitObjective objective);

}  // namespace fitting
