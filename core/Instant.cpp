/*
 * Turns command-line text into a Julian Day. ParseInstant first asks IsPlainDecimal, which sends
 * signed or unsigned decimals to strtold, and hands other text to ParseCalendarInstant. That one
 * matches the shape character by character, then checks the fields, then converts through
 * JulianDayNumber. Either way the value must pass one last range check. A refusal travels back as
 * a ParsedInstant with only Reason set, so a caller tests the result as a bool before using
 * JulianDay.
 */
#include "core/Instant.h"

#include <cstdlib>

#include "core/Calendar.h"

namespace core {

namespace {

ParsedInstant Refused(std::string reason)
{
    ParsedInstant result;
    result.Reason = std::move(reason);
    return result;
}

std::string RangeText()
{
    return "outside the ephemeris range JD " + std::to_string(static_cast<long long>(EarliestJulianDay)) + " to " +
           std::to_string(static_cast<long long>(LatestJulianDay)) + " (30000 years either side of 1900)";
}

// Exactly `count` decimal digits at text[position].
bool ReadDigits(std::string_view text, std::size_t position, std::size_t count, int& value)
{
    // The length test comes first so that the loop cannot read past the end. On false, value may
    // hold the digits read so far.
    if (position + count > text.size()) return false;
    value = 0;
    for (std::size_t i = position; i < position + count; ++i) {
        if (!IsDecimalDigit(text[i])) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// YYYY-MM-DD[Thh:mm[:ss]], the year of 1 to 5 digits.
ParsedInstant ParseCalendarInstant(std::string_view text)
{
    std::size_t yearDigits = 0;
    while (yearDigits < text.size() && IsDecimalDigit(text[yearDigits])) ++yearDigits;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const std::size_t p = yearDigits;
    bool shape = yearDigits >= 1 && yearDigits <= 5 && ReadDigits(text, 0, yearDigits, year) &&
                 p < text.size() && text[p] == '-' && ReadDigits(text, p + 1, 2, month) &&
                 p + 3 < text.size() && text[p + 3] == '-' && ReadDigits(text, p + 4, 2, day);
    // end is the first position not yet matched. For 1992-04-12T06:30:15 it goes 10, 16, 19, and
    // 19 is the length, so nothing trails.
    std::size_t end = p + 6;
    if (shape && end < text.size()) {
        shape = text[end] == 'T' && ReadDigits(text, end + 1, 2, hour) && end + 3 < text.size() &&
                text[end + 3] == ':' && ReadDigits(text, end + 4, 2, minute);
        end += 6;
        if (shape && end < text.size()) {
            shape = text[end] == ':' && ReadDigits(text, end + 1, 2, second);
            end += 3;
        }
    }
    if (!shape || end != text.size()) return Refused("not a Julian Day or a calendar instant YYYY-MM-DD[Thh:mm[:ss]]");
    // The year is read as bare digits, so only year 0 fails here; a leading minus already fails
    // the shape test.
    if (year < 1) return Refused("calendar years begin at 1; give earlier instants as Julian Days");
    if (month < 1 || month > 12) return Refused("month must be 01 to 12");
    // The month has to be checked before this, because DaysInMonth gives 0 for a month outside 1
    // to 12.
    if (day < 1 || day > DaysInMonth(year, month)) {
        return Refused("day must be 01 to " + std::to_string(DaysInMonth(year, month)));
    }
    if (hour > 23 || minute > 59 || second > 59) return Refused("time of day must be 00:00:00 to 23:59:59");
    // 0h UT of the date is a whole number and a half, exact in long double;
    // the time of day is added to it in one rounding.
    const long double secondsOfDay = static_cast<long double>(hour * 3600 + minute * 60 + second);
    ParsedInstant result;
    result.JulianDay = (static_cast<long double>(JulianDayNumber(year, month, day)) - 0.5L) + secondsOfDay / 86400.0L;
    return result;
}

}  // namespace

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsPlainDecimal(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (IsDecimalDigit(text[i])) {
            ++digits;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // An empty text, a lone sign or a lone point has no digit and is no number.
    return digits > 0;
}

ParsedInstant ParseInstant(std::string_view text)
{
    ParsedInstant result;
    if (IsPlainDecimal(text)) {
        // The decimal point of the "C" locale: the programs never set another.
        const std::string copy(text);
        result.JulianDay = std::strtold(copy.c_str(), nullptr);
    } else {
        result = ParseCalendarInstant(text);
        if (!result) return result;
    }
    // Year 99999 passes the calendar checks and is refused here, as is a decimal so large that
    // strtold returns infinity.
    if (!(*result.JulianDay >= EarliestJulianDay && *result.JulianDay <= LatestJulianDay)) {  // also NaN
        return Refused(RangeText());
    }
    return result;
}

}  // namespace core
