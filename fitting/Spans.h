#pragma once
// The spans a fit covers: the calendar months of a year (or one month), or
// consecutive spans of a fixed number of days from the period's first day,
// the last one cut to end with the period; or consecutive spans of whole
// hours (or calendar months) from any whole hour, the last one cut at a given
// end. Days and hours are UTC, Gregorian calendar.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/NamedSpan.h"

namespace fitting {

struct FitSpan {
    core::NamedSpan Span;           // first day (UTC 0h) and length in whole days, or first hour and length in hours
    double FromUtcJulianDay = 0.0;  // the start: first day 0h UTC + core::SpanStartDays
    double ToUtcJulianDay = 0.0;    // From + core::SpanLengthDays: the end
};

// The most spans one fit takes: the sets' element set numbers count them,
// and the two-line form prints that number in four digits. A year in spans of
// one hour is 8784 at most. A longer run is refused before anything is sampled.
inline constexpr std::size_t MaximumSpans = 9999;

// The longest span in hours: 31 days.
inline constexpr int MaximumSpanHours = 31 * 24;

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

// The span at a whole hour (UTC) for a length in hours: a span of whole days
// from 0h when it starts at 0h and lasts whole days (named "+Nd"), else a span
// of hours (named "+Nh"). Hours of the Gregorian calendar count from 0h UTC
// of Julian Day Number 0 (JD -0.5): hour = (JD + 0.5) * 24.
// Domain: the start within years 1..9999, hours 1..MaximumSpanHours.
// Throws std::invalid_argument naming the field otherwise.
// Check: SpanFromHours(HourOfJulianDay(2460736.0), 12) gives "MOON 2025-03-01T12 +12h"
//        from JD 2460736.0 to 2460736.5.
FitSpan SpanFromHours(long long hour, int hours);

// The whole hour a UTC Julian Day falls on, as SpanFromHours counts them;
// nothing when the instant lies more than a millisecond off a whole hour
// or outside years 1..9999 (10000-01-01 0h, the end of the last, included).
// Check: 2460735.5 (2025-03-01 0h) gives 59057664.
std::optional<long long> HourOfJulianDay(double utcJulianDay);

// The whole hour as "yyyy-mm-ddThh" (UTC), for messages and titles.
// Check: 59057676 gives "2025-03-01T12".
std::string HourText(long long hour);

// Consecutive spans from a whole hour: of spanHours hours (1..MaximumSpanHours),
// or calendar months for spanHours 0, when the start must be 0h UTC of a
// month's first day. With an end (a whole hour after the start) the spans
// run until it and the last one is cut there; without it there is one span.
// Throws std::invalid_argument naming the field for a start or end off a
// whole hour or outside years 1..9999, an end not after the start, a
// start of calendar months that is no first of a month at 0h, or more than
// MaximumSpans spans (the limit is named in the message).
// Check: from 2460736.0 (2025-03-01T12) to 2460737.5 by 12 h gives three
//        spans "MOON 2025-03-01T12 +12h", "MOON 2025-03-02T00 +12h",
//        "MOON 2025-03-02T12 +12h".
std::vector<FitSpan> MakeSpansFrom(double fromUtcJulianDay, std::optional<double> toUtcJulianDay, int spanHours);

// The length given on a command line, in hours: "month" gives 0 (calendar
// months); "N" and "Nd" give N days (1..31), "Nh" N hours (1..744), N
// decimal digits only. Throws std::invalid_argument for anything else ("0",
// "32", "0h", "745h", "1.5d", "d", "h7", "").
int ParseSpanLength(const std::string& text);

// The set's name, at most 24 characters (it fits the name line of a
// three-line set and the AMSAT Satellite: line): "MOON yyyy-mm-dd +Nd"
// (first day, length in days) for a span of Days, else "MOON yyyy-mm-ddThh
// +Nh" (first hour, length in hours).
// Check: {2025, 1, 1, 31} gives "MOON 2025-01-01 +31d";
//        {2025, 3, 1, 0, 12, 12} gives "MOON 2025-03-01T12 +12h".
std::string SpanName(const core::NamedSpan& span);

}  // namespace fitting
