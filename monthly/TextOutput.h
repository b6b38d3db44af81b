#pragma once
// The text rules of every number the program writes: integers and
// fixed-point reals padded on the left to a minimum width, never cut.

#include <string>

namespace monthly {

// Decimal digits, "-" for a negative value, padded with blanks to width.
std::string FormatInteger(long long value, int width);

// Fixed point with exactly `decimals` decimals, rounded half away from zero
// on the exact binary value; the "-" comes from the value before rounding
// (-0.00003 at 4 decimals is "-0.0000"); padded with blanks to width.
// Infinities and NaN are written "Inf", "-Inf" and "NaN".
std::string FormatReal(long double value, int width, int decimals);

}  // namespace monthly
