#pragma once
// Instants as the command lines take them: a Julian Day (2448724.5,
// -1000.25) or a UT calendar instant of the proleptic Gregorian calendar
// (1992-04-12, 1992-04-12T06:30, 1992-04-12T06:30:15, years from 1), within
// the range of the ephemeris. Used by moonkepler-ephem (its instants) and
// moonkepler-tle (check --from/--to).
// The Julian Day is a long double: moonkepler-ephem prints it to 21
// significant digits, as the reports' arithmetic holds it.

#include <optional>
#include <string>
#include <string_view>

namespace core {

// The instants accepted: T = (JD - 2415020) / 36525 within +-300 centuries,
// 30000 years either side of 1900. The Moon's fastest argument turns about
// 1342 times a century, so every angle stays far inside the 32-bit turn
// count of the ephemeris' angle reduction (2^31 turns), and the cubic terms
// stay small.
inline constexpr long double EarliestJulianDay = 2415020.0L - 300.0L * 36525.0L;  // -8542480
inline constexpr long double LatestJulianDay = 2415020.0L + 300.0L * 36525.0L;    // 13372520

bool IsDecimalDigit(char c);

// [+|-] digits [. digits] or [+|-] . digits: no exponent, no NaN or infinity.
bool IsPlainDecimal(std::string_view text);

// An instant read, or the reason it is refused.
struct ParsedInstant {
    std::optional<long double> JulianDay;  // set when the text is an accepted instant
    std::string Reason;                    // else one line: "month must be 01 to 12", ...
    explicit operator bool() const { return JulianDay.has_value(); }
};

// Reads a Julian Day (a plain decimal number, read in the "C" locale's
// decimal point) or YYYY-MM-DD[Thh:mm[:ss]] (the year of 1 to 5 digits),
// refusing a date that does not exist and an instant outside
// [EarliestJulianDay, LatestJulianDay]. Safe for any text.
// Check: "1992-04-12T06:30:15" gives 2448724.5 + 23415 / 86400.0L;
//        "2025-02-30" gives "day must be 01 to 28".
ParsedInstant ParseInstant(std::string_view text);

}  // namespace core
