#pragma once
// What a Moon set is fitted on: the direction alone, or with the distance,
// or with the range rate of the propagator's velocity output.

namespace fitting {

// What a set is fitted on, besides the direction.
enum class FitObjective {
    Direction,              // the direction alone
    DirectionAndRange,      // and the distance
    DirectionAndRangeRate,  // and the range rate of the propagator's velocity output
};

// The text the fit's summary names an objective by: "direction",
// "direction and range", "direction and range rate".
const char* FitObjectiveText(FitObjective objective);

}  // namespace fitting
