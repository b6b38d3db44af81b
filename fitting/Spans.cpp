/*
 * Cuts a stretch of UTC time into the consecutive spans of a fit and names them. MakeSpans works
 * in days of one year; MakeSpansFrom works in whole hours counted from 0h of Julian Day Number 0,
 * so that its starts, ends and cuts are exact integers. On either route a span of whole days from
 * 0h comes from SpanFromDays, while SpanFromHours builds the others itself. ParseSpanLength
 * returns hours, with 0 for calendar months, which is the unit of MakeSpansFrom and not the days
 * of MakeSpans. Values out of range end in std::invalid_argument, and nothing is kept between
 * calls.
 */
#include "fitting/Spans.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "core/Calendar.h"

namespace fitting {

namespace {

// Both bounds are allowed values. The field's name leads the message, so each caller passes the
// name its user knows.
void CheckRange(const char* field, int value, int low, int high)
{
    if (value < low || value > high)
        throw std::invalid_argument(std::string(field) + ": " + std::to_string(value) + " is not in " +
                                    std::to_string(low) + ".." + std::to_string(high));
}

// Hours from 0h UTC of Julian Day Number 0 to 0h of 0001-01-01 and to 0h of
// 10000-01-01: the years a set's name prints with four digits.
constexpr long long FirstHour = 1721426LL * 24;
// The 9999 years hold 9999 * 365 + 2424 leap days = 3652059 days. This hour is allowed as an end
// but not as a start.
constexpr long long EndHour = (1721426LL + 3652059LL) * 24;

struct CivilDate {
    int Year, Month, Day;
};

// The Gregorian date of a Julian Day Number (>= 0), by integer arithmetic.
// Check: 2460736 gives 2025-03-01.
CivilDate DateOfDayNumber(long long dayNumber)
{
    // Years are counted from March here, which puts the leap day last and lets one formula serve
    // all months. For 2460736: a = 2492780, b = 68 centuries, c = 9131 days into the century, d =
    // 25 years, e = 0 days into the year, m = 0 for March.
    const long long a = dayNumber + 32044;
    const long long b = (4 * a + 3) / 146097;
    const long long c = a - 146097 * b / 4;
    const long long d = (4 * c + 3) / 1461;
    const long long e = c - 1461 * d / 4;
    const long long m = (5 * e + 2) / 153;
    // m / 10 is 1 only for January and February (m = 10, 11), which belong to the next calendar
    // year. In the example the year is 6800 + 25 - 4800 = 2025, the month 0 + 3 and the day 0 - 0
    // + 1.
    return {static_cast<int>(100 * b + d - 4800 + m / 10), static_cast<int>(m + 3 - 12 * (m / 10)),
            static_cast<int>(e - (153 * m + 2) / 5 + 1)};
}

// The last span ends by 10000-01-01 0h: its epoch, too, has a four-digit year.
void CheckEnd(const std::vector<FitSpan>& spans)
{
    // The spans ascend, so the last one alone decides. A Julian Day begins at noon, hence the half
    // day taken off to reach 0h.
    if (!spans.empty() && spans.back().ToUtcJulianDay > EndHour / 24.0 - 0.5)
        throw std::invalid_argument("to: the last span, " + SpanName(spans.back().Span) + ", ends after 9999");
}

}  // namespace

std::string HourText(long long hour)
{
    // Division and remainder split the hour into day and hour of day, which holds for hours >= 0:
    // 59057676 is day 2460736, hour 12.
    const CivilDate date = DateOfDayNumber(hour / 24);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d", date.Year, date.Month, date.Day,
                  static_cast<int>(hour % 24));
    return text;
}

std::optional<long long> HourOfJulianDay(double utcJulianDay)
{
    // Written as a negated "inside" test so that NaN is refused as well, before anything is
    // rounded or cast.
    if (!(utcJulianDay >= FirstHour / 24.0 - 0.5 && utcJulianDay <= EndHour / 24.0 - 0.5)) return std::nullopt;
    const double hours = (utcJulianDay + 0.5) * 24.0;
    const double whole = std::round(hours);
    // Most whole hours are no exact binary fraction of a day, and a double near 2460736 steps by
    // about 0.04 ms, so an exact comparison would refuse genuine hours.
    constexpr double Millisecond = 1.0 / 3600000.0;  // in hours
    if (!(std::fabs(hours - whole) <= Millisecond)) return std::nullopt;
    return static_cast<long long>(whole);
}

FitSpan SpanFromHours(long long hour, int hours)
{
    // Checked first, since the date arithmetic below counts on an hour that is neither negative
    // nor beyond the four-digit years.
    if (hour < FirstHour || hour >= EndHour)
        throw std::invalid_argument("span start: hour " + std::to_string(hour) + " lies outside years 1..9999");
    CheckRange("span hours", hours, 1, MaximumSpanHours);
    const CivilDate date = DateOfDayNumber(hour / 24);
    const int firstHour = static_cast<int>(hour % 24);
    // 48 h from 0h becomes "+2d", while 48 h from 12h stays "+48h". The same stretch thus gets the
    // same name whether it was asked for in days or in hours.
    if (firstHour == 0 && hours % 24 == 0) return SpanFromDays(date.Year, date.Month, date.Day, hours / 24);
    FitSpan span;
    // Days is 0 and Hours positive: SpanName tells the two kinds apart by Hours.
    span.Span = core::NamedSpan{date.Year, date.Month, date.Day, 0, firstHour, hours};
    span.FromUtcJulianDay = core::JulianDayAt0h(date.Year, date.Month, date.Day) + core::SpanStartDays(span.Span);
    span.ToUtcJulianDay = span.FromUtcJulianDay + core::SpanLengthDays(span.Span);
    return span;
}

std::vector<FitSpan> MakeSpansFrom(double fromUtcJulianDay, std::optional<double> toUtcJulianDay, int spanHours)
{
    const std::optional<long long> from = HourOfJulianDay(fromUtcJulianDay);
    if (!from)
        throw std::invalid_argument("from: " + std::to_string(fromUtcJulianDay) +
                                    " is no whole hour UTC within years 1..9999");
    // 0 passes here because it stands for calendar months; the branch below must take it before
    // anything divides by spanHours.
    CheckRange("span hours", spanHours, 0, MaximumSpanHours);
    std::optional<long long> to;
    if (toUtcJulianDay) {
        to = HourOfJulianDay(*toUtcJulianDay);
        if (!to)
            throw std::invalid_argument("to: " + std::to_string(*toUtcJulianDay) +
                                        " is no whole hour UTC within years 1..9999");
        // Compared as whole hours, after rounding. The rest relies on the end lying at least one
        // hour after the start: it makes the number of spans at least 1.
        if (*to <= *from)
            throw std::invalid_argument("to: " + HourText(*to) + " does not lie after from " + HourText(*from));
    }
    std::vector<FitSpan> spans;
    if (spanHours == 0) {
        const CivilDate first = DateOfDayNumber(*from / 24);
        if (*from % 24 != 0 || first.Day != 1)
            throw std::invalid_argument("from: " + HourText(*from) +
                                        " is no first day of a month at 0h UTC, where spans of calendar months begin");
        long long months = 1;
        if (to) {
            // The end itself is exclusive. From 2025-01-01 to 2025-03-01T00 the last hour is
            // 2025-02-28T23, which gives 2 months; counting from the end itself would add a March
            // of 0 hours, which SpanFromHours refuses.
            const long long last = *to - 1;  // the last hour of the run
            const CivilDate end = DateOfDayNumber(last / 24);
            months = (static_cast<long long>(end.Year) - first.Year) * 12 + (end.Month - first.Month) + 1;
        }
        if (months > static_cast<long long>(MaximumSpans))
            throw std::invalid_argument("spans: " + std::to_string(months) + " months from " + HourText(*from) +
                                        " exceed the limit of " + std::to_string(MaximumSpans) + " spans per fit (the element set numbers count them in four digits)");
        long long start = *from;
        int year = first.Year, month = first.Month;
        for (long long k = 0; k < months; ++k) {
            long long length = 24LL * core::DaysInMonth(year, month);
            // Only the last month can reach past the end. With an end of 2025-03-15T12, March
            // shrinks from 744 to 14 * 24 + 12 = 348 hours.
            if (to && start + length > *to) length = *to - start;
            spans.push_back(SpanFromHours(start, static_cast<int>(length)));
            start += length;
            if (++month > 12) month = 1, ++year;
        }
        CheckEnd(spans);
        return spans;
    }
    // Without an end the run is exactly one span long, so the count below is 1.
    const long long end = to ? *to : *from + spanHours;
    // Rounds up, so that a shorter last span counts too: 30 h by 12 h gives (30 + 11) / 12 = 3
    // spans, the last of 6 h.
    const long long count = (end - *from + spanHours - 1) / spanHours;
    if (count > static_cast<long long>(MaximumSpans))
        throw std::invalid_argument("spans: " + std::to_string(count) + " spans of " + std::to_string(spanHours) +
                                    " h from " + HourText(*from) + " to " + HourText(end) + " exceed the limit of " +
                                    std::to_string(MaximumSpans) + " spans per fit (the element set numbers count them in four digits)");
    for (long long start = *from; start < end; start += spanHours)
        spans.push_back(SpanFromHours(start, static_cast<int>(std::min<long long>(spanHours, end - start))));
    // A given end was already held within the years by HourOfJulianDay, but without one a span of
    // 12 h from 9999-12-31T23 would run over.
    CheckEnd(spans);
    return spans;
}

FitSpan SpanFromDays(int year, int month, int day, int days)
{
    CheckRange("year", year, 1, 9999);
    CheckRange("month", month, 1, 12);
    // Needs the year and month checked above, since the number of days in the month depends on
    // both.
    CheckRange("day", day, 1, core::DaysInMonth(year, month));
    CheckRange("span days", days, 1, 366);
    FitSpan span;
    span.Span = core::NamedSpan{year, month, day, days};
    span.FromUtcJulianDay = core::JulianDayAt0h(year, month, day);
    span.ToUtcJulianDay = span.FromUtcJulianDay + days;
    return span;
}

std::vector<FitSpan> MakeSpans(int year, int month, int days)
{
    CheckRange("year", year, 1, 9999);
    CheckRange("month", month, 0, 12);
    CheckRange("span days", days, 0, 31);

    // Month 0 widens the period to January through December; any other month is both first and
    // last.
    const int firstMonth = month == 0 ? 1 : month;
    const int lastMonth = month == 0 ? 12 : month;
    std::vector<FitSpan> spans;
    if (days == 0) {
        for (int m = firstMonth; m <= lastMonth; ++m) {
            spans.push_back(SpanFromDays(year, m, 1, core::DaysInMonth(year, m)));
        }
        return spans;
    }
    // Days of the year: the period's first, and the day after its last.
    const int first = core::DayOfYear(year, firstMonth, 1);
    // Exclusive, like the end of a span: 335 + 31 = 366 for the whole of 2025.
    const int end = core::DayOfYear(year, lastMonth, 1) + core::DaysInMonth(year, lastMonth);
    for (int start = first; start < end; start += days) {
        const core::CalendarEpoch date = core::EpochToCalendar(year, start);
        // For 2025 by 7 days the starts are 1, 8, ..., 365, and the last length is min(7, 366 -
        // 365) = 1 day.
        spans.push_back(SpanFromDays(year, date.Month, date.Day, std::min(days, end - start)));
    }
    return spans;
}

int ParseSpanLength(const std::string& text)
{
    if (text == "month") return 0;
    const std::string reason = "span: \"" + text +
                               "\" is neither \"month\", a number of days 1..31 (N or Nd) nor of hours 1..744 (Nh)";
    std::string digits = text;
    // A number without a suffix counts days.
    int perUnit = 24;
    if (!digits.empty() && (digits.back() == 'd' || digits.back() == 'h')) {
        perUnit = digits.back() == 'h' ? 1 : 24;
        digits.pop_back();
    }
    // Three digits suffice for 744 and keep the product below far from overflow, at most 999 * 24.
    // The test also catches "d" and the empty text.
    if (digits.empty() || digits.size() > 3) throw std::invalid_argument(reason);
    int count = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') throw std::invalid_argument(reason);
        count = count * 10 + (c - '0');
    }
    const int hours = count * perUnit;
    // The limits are tested in hours for both units: "32" gives 768 and is refused, "31d" gives
    // 744 and passes. Refusing 0 matters, as a returned 0 would mean calendar months.
    if (hours < 1 || hours > MaximumSpanHours) throw std::invalid_argument(reason);
    return hours;
}

std::string SpanName(const core::NamedSpan& span)
{
    // The longest name from a four-digit year and at most 744 hours, as in "MOON 2025-03-01T12
    // +744h", has 24 characters.
    char text[64];
    if (span.Hours > 0) {
        std::snprintf(text, sizeof text, "MOON %04d-%02d-%02dT%02d +%dh", span.Year, span.Month, span.Day, span.Hour,
                      span.Hours);
    } else {
        std::snprintf(text, sizeof text, "MOON %04d-%02d-%02d +%dd", span.Year, span.Month, span.Day, span.Days);
    }
    return text;
}

}  // namespace fitting
