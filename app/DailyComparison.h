#pragma once
// The month's table of daily errors: ephemeris minus two-body prediction.

#include <cstdint>

#include "Calendar.h"
#include "Kepler.h"
#include "TextSink.h"

namespace app {

// Writes the month's 36-line table into comparisonFile.
void WriteDailyComparison(std::int16_t year, std::uint8_t month, astro::JulianDay JD1,
                          const kepler::KeplerElementSet& elements, TextSink& comparisonFile);

}  // namespace app
