#include "fitting/Spans.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "core/Calendar.h"

namespace fitting {

namespace {

void CheckRange(const char* field, int value, int low, int high)
{
    if (value < low || value > high)
        throw std::invalid_argument(std::string(field) + ": " + std::to_string(value) + " is not in " +
                                    std::to_string(low) + ".." + std::to_string(high));
}

}  // namespace

FitSpan SpanFromDays(int year, int month, int day, int days)
{
    CheckRange("year", year, 1, 9999);
    CheckRange("month", month, 1, 12);
    CheckRange("day", day, 1, sgp4::DaysInMonth(year, month));
    CheckRange("span days", days, 1, 366);
    FitSpan span;
    span.Span = sgp4::NamedSpan{year, month, day, days};
    span.FromUtcJulianDay = sgp4::JulianDayAt0h(year, month, day);
    span.ToUtcJulianDay = span.FromUtcJulianDay + days;
    return span;
}

std::vector<FitSpan> MakeSpans(int year, int month, int days)
{
    CheckRange("year", year, 1, 9999);
    CheckRange("month", month, 0, 12);
    CheckRange("span days", days, 0, 31);

    const int firstMonth = month == 0 ? 1 : month;
    const int lastMonth = month == 0 ? 12 : month;
    std::vector<FitSpan> spans;
    if (days == 0) {
        for (int m = firstMonth; m <= lastMonth; ++m) {
            spans.push_back(SpanFromDays(year, m, 1, sgp4::DaysInMonth(year, m)));
        }
        return spans;
    }
    // Days of the year: the period's first, and the day after its last.
    const int first = sgp4::DayOfYear(year, firstMonth, 1);
    const int end = sgp4::DayOfYear(year, lastMonth, 1) + sgp4::DaysInMonth(year, lastMonth);
    for (int start = first; start < end; start += days) {
        const sgp4::CalendarEpoch date = sgp4::EpochToCalendar(year, start);
        spans.push_back(SpanFromDays(year, date.Month, date.Day, std::min(days, end - start)));
    }
    return spans;
}

int ParseSpanArgument(const std::string& text)
{
    if (text == "month") return 0;
    const std::string reason = "span: \"" + text + "\" is neither \"month\" nor a number of days 1..31";
    if (text.empty() || text.size() > 2) throw std::invalid_argument(reason);
    int days = 0;
    for (char c : text) {
        if (c < '0' || c > '9') throw std::invalid_argument(reason);
        days = days * 10 + (c - '0');
    }
    if (days < 1 || days > 31) throw std::invalid_argument(reason);
    return days;
}

std::string SpanName(const sgp4::NamedSpan& span)
{
    char text[64];
    std::snprintf(text, sizeof text, "MOON %04d-%02d-%02d +%dd", span.Year, span.Month, span.Day, span.Days);
    return text;
}

}  // namespace fitting
