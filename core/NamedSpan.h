#pragma once
// A window of UTC time that a set is meant for: the calendar month of a
// monthly-element block, or the span in a fitted set's name: whole days from
// 0h ("MOON yyyy-mm-dd +Nd") or whole hours from a whole hour
// ("MOON yyyy-mm-ddThh +Nh"). Calendar data only: the texts that name a span
// are read and written in elements/, the fits make spans in fitting/.

namespace core {

struct NamedSpan {
    int Year = 0;   // first day, Gregorian calendar, UTC 0h
    int Month = 0;  // 1..12
    int Day = 0;    // 1..31
    int Days = 0;   // length in days, >= 1; 0 when the length is given in Hours
    int Hour = 0;   // first hour UTC of the first day, 0..23 (0 for spans of Days)
    int Hours = 0;  // length in hours, >= 1, for spans named "+Nh"; 0 for spans of Days
};

// The span's start after 0h UTC of its first day, and its length, in days.
// The fit and the check both take the span's Julian Days from these, so that
// the check measures a fitted set over the very window it was fitted to.
// Check: {2025, 3, 1, 0, 12, 12} gives 0.5 and 0.5; {2025, 3, 1, 31} 0 and 31.
inline double SpanStartDays(const NamedSpan& span) { return static_cast<double>(span.Hour) / 24.0; }
inline double SpanLengthDays(const NamedSpan& span)
{
    return span.Hours > 0 ? static_cast<double>(span.Hours) / 24.0 : static_cast<double>(span.Days);
}

}  // namespace core

