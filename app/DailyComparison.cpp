#include "DailyComparison.h"

namespace app {

// Placeholder until the comparison is in.
void WriteDailyComparison(std::int16_t, std::uint8_t, astro::JulianDay, const kepler::KeplerElementSet&, TextSink&) {}

}  // namespace app
