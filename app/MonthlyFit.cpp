#include "MonthlyFit.h"

namespace app {

// Placeholder until the element fit is in.
void FitMonthlyElements(std::int16_t, std::uint8_t, astro::JulianDay, TextSink&, kepler::KeplerElementSet&) {}

}  // namespace app
