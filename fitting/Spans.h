#pragma once
// The spans a fit covers: the calendar months of a year (or one month), or
// consecutive spans of a fixed number of days from the period's first day,
// the last one cut to end with the period. Days are UTC, Gregorian calendar.

#include <string>
#include <vector>

#include "sgp4/ElementSet.h"

namespace fitting {

struct FitSpan {
    sgp4::NamedSpan Span;           // first day (UTC 0h) and length in whole days
    double FromUtcJulianDay = 0.0;  // first day 0h UTC
    double ToUtcJulianDay = 0.0;    // From + Span.Days: 0h UTC of the day after the last
};

// MakeSpans: the spans of a period.
// Given:  year   Gregorian, 1..9999 (the name prints four digits)
//         month  1..12 for that month alone, 0 for the whole year
//         days   0 for calendar months; 1..31 for spans of that many days
//                from the period's first day, the last one ending with the
//                period (so it may be shorter)
// Reads and writes no global state.
// Throws std::invalid_argument naming the field for a value out of range.
// Check: MakeSpans(2025, 0, 7) gives 53 spans, the last
//        2025-12-31 +1d; MakeSpans(2025, 2, 0) one span 2025-02-01 +28d
//        from JD 2460707.5 to 2460735.5.
std::vector<FitSpan> MakeSpans(int year, int month, int days);

// The span from its first day and length (FromUtcJulianDay, ToUtcJulianDay
// filled in). Same domain as MakeSpans; days 1..366.
FitSpan SpanFromDays(int year, int month, int day, int days);

// The length given on a command line: "month" gives 0 (calendar months),
// a decimal number of days 1..31 gives that number. Throws
// std::invalid_argument for anything else ("0", "32", "7d", "").
int ParseSpanArgument(const std::string& text);

// The set's name: "MOON yyyy-mm-dd +Nd" (first day, length in days), at most
// 24 characters. Check: {2025, 1, 1, 31} gives "MOON 2025-01-01 +31d".
std::string SpanName(const sgp4::NamedSpan& span);

}  // namespace fitting
