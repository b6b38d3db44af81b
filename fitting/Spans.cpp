#include "Spans.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace fitting {

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days from 1970-01-01 of a Gregorian date (the civil-from-days inverse).
long DaysFromCivil(int year, int month, int day)
{
    const long y = month <= 2 ? year - 1 : year;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yearOfEra = y - era * 400;
    const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(long z, int& year, int& month, int& day)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long dayOfEra = z - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

constexpr double JulianDayOf1970 = 2440587.5;  // 1970-01-01 0h UTC

void CheckRange(const char* field, int value, int low, int high)
{
    if (value < low || value > high)
        throw std::invalid_argument(std::string(field) + ": " + std::to_string(value) + " is not in " +
                                    std::to_string(low) + ".." + std::to_string(high));
}

}  // namespace

int DaysInMonth(int year, int month)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

double JulianDayAt0h(int year, int month, int day)
{
    return JulianDayOf1970 + static_cast<double>(DaysFromCivil(year, month, day));
}

FitSpan SpanFromDays(int year, int month, int day, int days)
{
    CheckRange("year", year, 1, 9999);
    CheckRange("month", month, 1, 12);
    CheckRange("day", day, 1, DaysInMonth(year, month));
    CheckRange("span days", days, 1, 366);
    FitSpan span;
    span.Span = sgp4::NamedSpan{year, month, day, days};
    span.FromUtcJulianDay = JulianDayAt0h(year, month, day);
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
        for (int m = firstMonth; m <= lastMonth; ++m) spans.push_back(SpanFromDays(year, m, 1, DaysInMonth(year, m)));
        return spans;
    }
    const long first = DaysFromCivil(year, firstMonth, 1);
    const long end = DaysFromCivil(year, lastMonth, 1) + DaysInMonth(year, lastMonth);  // day after the period
    for (long start = first; start < end; start += days) {
        int y = 0, m = 0, d = 0;
        CivilFromDays(start, y, m, d);
        spans.push_back(SpanFromDays(y, m, d, static_cast<int>(std::min<long>(days, end - start))));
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
