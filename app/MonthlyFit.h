#pragma once
// The month's Kepler element set of the Moon, fitted from the ephemeris and
// written as the twelve-line element block of the element file.

#include <cstdint>

#include "Calendar.h"
#include "Kepler.h"
#include "TextSink.h"

namespace app {

// year and month of the loop; JD1 = 0h UT of the first of the month.
// Writes the element block into elementFile and fills elements.
void FitMonthlyElements(std::int16_t year, std::uint8_t month, astro::JulianDay JD1, TextSink& elementFile,
                        kepler::KeplerElementSet& elements);

}  // namespace app
