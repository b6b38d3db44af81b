// The pieces every OMM form shares: EPOCH text, OBJECT_ID and designators, units, the writers' checks, CREATION_DATE.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "elements/ElementSetText.h"
#include "core/Calendar.h"
#include "core/Units.h"
#include "elements/TextParsing.h"

namespace elements {

namespace detail {

namespace {
// True when count ASCII digits stand at from. Text that is too short gives false, so callers can
// ask about a position without testing the length first.
bool Digits(std::string_view text, std::size_t from, std::size_t count)
{
    if (from + count > text.size()) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}
// Checks nothing itself: Digits must have accepted the same range. The callers here pass at most
// four digits, so int cannot overflow.
int Number(std::string_view text, std::size_t from, std::size_t count)
{
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}
}  // namespace

// "yyyy-mm-ddThh:mm:ss[.f...][Z]" or "yyyy-dddThh:mm:ss[.f...][Z]" (UTC).
bool ParseEpoch(std::string_view text, int& year, double& epochDay)
{
    // Shortens the local view only; the caller's text keeps its 'Z'.
    if (!text.empty() && text.back() == 'Z') text.remove_suffix(1);
    if (!Digits(text, 0, 4) || text.size() < 5 || text[4] != '-') return false;
    // year is written before the remaining checks, so after a false return the caller must not use
    // it. epochDay is written only on success.
    year = Number(text, 0, 4);
    if (year < 1) return false;  // the calendar counts years from 1
    int dayOfYear = 0;
    std::size_t t = 0;
    // The character at index 7 tells the forms apart: "2025-01-09" has '-' there, "2025-009" a
    // digit. t becomes the index where 'T' must stand, 10 or 8.
    if (Digits(text, 5, 2) && text.size() > 7 && text[7] == '-' && Digits(text, 8, 2)) {
        const int month = Number(text, 5, 2);
        const int day = Number(text, 8, 2);
        // The month is tested first, so DaysInMonth is asked about months 1 to 12 only.
        if (month < 1 || month > 12 || day < 1 || day > core::DaysInMonth(year, month)) return false;
        dayOfYear = core::DayOfYear(year, month, day);
        t = 10;
    } else if (Digits(text, 5, 3)) {
        dayOfYear = Number(text, 5, 3);
        if (dayOfYear < 1 || dayOfYear > core::DaysInYear(year)) return false;
        t = 8;
    } else {
        return false;
    }
    // "Thh:mm:ss" takes nine characters. The length test comes first and keeps the fixed indexes
    // after it inside the text.
    if (text.size() < t + 9 || text[t] != 'T' || !Digits(text, t + 1, 2) || text[t + 3] != ':' ||
        !Digits(text, t + 4, 2) || text[t + 6] != ':' || !Digits(text, t + 7, 2))
        return false;
    const int hour = Number(text, t + 1, 2);
    const int minute = Number(text, t + 4, 2);
    double second = 0.0;
    // Runs to the end of the text, so it includes any fraction. Requiring '.' after two digits
    // refuses text such as "56e1" before ParseReal sees it.
    const std::string_view secondText = text.substr(t + 7);
    if (!Digits(secondText, 0, 2) || (secondText.size() > 2 && secondText[2] != '.') ||
        !ParseReal(secondText, false, second))
        return false;
    // Neither hour 24 nor a leap second written as 60 is accepted.
    if (hour > 23 || minute > 59 || !(second < 60.0)) return false;
    // Day 1.0 is midnight at the start of 1 January: 2025-01-09T12:00:00 gives 9 + 43200/86400 =
    // 9.5.
    epochDay = dayOfYear + ((hour * 60.0 + minute) * 60.0 + second) / core::SecondsPerDay;
    return true;
}

// "1998-067A" -> "98067A"; "UNKNOWN" -> none; others stay as they are.
std::string DesignatorFromObjectId(std::string_view id)
{
    if (id == "UNKNOWN") return "";
    // The length of 9 to 11 is "yyyy-nnn" plus one to three letters. "1998-067A" is put together
    // from "98" and "067A".
    if (id.size() >= 9 && id.size() <= 11 && Digits(id, 0, 4) && id[4] == '-' && Digits(id, 5, 3)) {
        bool letters = true;
        // Capitals only; an id with lower-case letters is returned unchanged.
        for (std::size_t i = 8; i < id.size(); ++i) letters = letters && id[i] >= 'A' && id[i] <= 'Z';
        if (letters) return std::string(id.substr(2, 2)) + std::string(id.substr(5));
    }
    return std::string(id);
}

// "98067A" -> "1998-067A" (57-99 -> 19xx); none -> "UNKNOWN", the value
// OMM gives an object without designator; other designators stay.
std::string ObjectIdFromDesignator(const std::string& designator)
{
    if (designator.empty()) return "UNKNOWN";
    // Five digits and one to three letters, the mirror of DesignatorFromObjectId: "98067A" splits
    // into 98, "067" and "A".
    if (designator.size() >= 6 && designator.size() <= 8 && Digits(designator, 0, 5)) {
        bool letters = true;
        for (std::size_t i = 5; i < designator.size(); ++i) letters = letters && designator[i] >= 'A' && designator[i] <= 'Z';
        if (letters)
            return std::to_string(ExpandTwoDigitYear(Number(designator, 0, 2))) + "-" + designator.substr(2, 3) +
                   designator.substr(5);
    }
    return designator;
}

namespace {

// The unit of each OMM field that has one (CCSDS spelling); nullptr for a
// field without unit.
struct FieldUnit {
    const char* Field;
    const char* Unit;
};
// OmmUnit and CheckOmmUnit both read this table, so the unit given out and the unit accepted
// cannot drift apart.
constexpr FieldUnit FieldUnits[] = {
    {"MEAN_MOTION", "rev/day"},      {"ECCENTRICITY", nullptr},        {"INCLINATION", "deg"},
    {"RA_OF_ASC_NODE", "deg"},       {"ARG_OF_PERICENTER", "deg"},     {"MEAN_ANOMALY", "deg"},
    {"BSTAR", "1/ER"},               {"MEAN_MOTION_DOT", "rev/day**2"}, {"MEAN_MOTION_DDOT", "rev/day**3"},
};

// Ignores case for ASCII letters only, whatever the locale: "DEG" equals "deg" and "1/er" equals
// "1/ER".
bool SameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

// Returns nullptr both for a listed field without unit and for an unlisted one, so test the result
// before making a string of it.
const char* OmmUnit(std::string_view field)
{
    for (const FieldUnit& known : FieldUnits)
        if (field == known.Field) return known.Unit;
    return nullptr;
}

// For a unit that was actually given; a field written without one needs no call. Returns quietly
// only when the unit matches the table.
void CheckOmmUnit(const Place& place, int line, std::string_view field, std::string_view unit)
{
    for (const FieldUnit& known : FieldUnits) {
        if (field != known.Field) continue;
        if (!known.Unit)
            place.Fail(line, known.Field, "units '" + std::string(unit) + "' on a field without unit");
        if (!SameLetters(unit, known.Unit))
            place.Fail(line, known.Field, "units '" + std::string(unit) + "' are not the field's unit " + known.Unit);
        return;
    }
    // Reached by fields the table does not list, such as EPOCH.
    place.Fail(line, std::string(field), "units '" + std::string(unit) + "' on a field without unit");
}

// Throws std::invalid_argument on the first value the OMM forms cannot carry. Some limits are
// tested on the rounded text, since a value may be valid in memory and not as printed.
void CheckWritableOmmSet(const sgp4::ElementSet& set)
{
    CheckPrintableName(set.Name);
    CheckPrintableName(set.InternationalDesignator);
    if (set.CatalogNumber < 0 || set.CatalogNumber > 99999)
        throw std::invalid_argument("catalog number is outside 0..99999");
    if (set.Classification != 'U' && set.Classification != 'C' && set.Classification != 'S')
        throw std::invalid_argument("classification must be U, C or S");
    if (set.EphemerisType < 0 || set.EphemerisType > 9) throw std::invalid_argument("ephemeris type is not one digit");
    if (set.ElementSetNumber < 0 || set.ElementSetNumber > 999999)
        throw std::invalid_argument("element set number is outside 0..999999");
    if (set.RevolutionNumber < 0 || set.RevolutionNumber > 999999999)
        throw std::invalid_argument("revolution number is outside 0..999999999");
    if (set.EpochYear < 1 || set.EpochYear > 9999) throw std::invalid_argument("epoch year is outside 1..9999");
    // Must precede the calendar conversion below, which needs a finite day inside its year. A year
    // of 365 days allows 1.0 up to, but not including, 366.0.
    if (!std::isfinite(set.EpochDay) || set.EpochDay < 1.0 || set.EpochDay >= core::DaysInYear(set.EpochYear) + 1.0)
        throw std::invalid_argument("epoch day is outside its year");
    // Converted here because going to whole microseconds can carry the last instant of 9999 into
    // the year 10000, which does not fit four digits.
    const core::CalendarEpoch epoch = core::EpochToCalendar(set.EpochYear, set.EpochDay);
    if (epoch.Year > 9999) throw std::invalid_argument("epoch year is outside 1..9999");
    if (!(set.Eccentricity >= 0.0 && set.Eccentricity < 1.0))
        throw std::invalid_argument("eccentricity is outside [0, 1)");
    // The range is checked already, so the first character tells: 0.99999996 prints as "1.0000000"
    // and is refused, 0.99999994 as "0.9999999" and passes.
    if (Fixed(set.Eccentricity, 7)[0] != '0') throw std::invalid_argument("eccentricity rounds to 1");
    for (const double value : {set.Inclination, set.RightAscension, set.ArgumentOfPerigee, set.MeanAnomaly,
                               set.MeanMotion, set.MeanMotionDot})
        if (!std::isfinite(value) || std::fabs(value) >= 1e9)
            throw std::invalid_argument("an element is not finite or out of range");
    // A rate of 0.000000004 is positive but prints as zero at 8 decimals, so it is refused.
    if (!(ReadBack(Fixed(set.MeanMotion, 8)) > 0.0)) throw std::invalid_argument("mean motion is not positive");
}

// Expects an epoch that CheckWritableOmmSet would accept. Year 2025 with day 9.5 gives
// "2025-01-09T12:00:00.000000".
std::string OmmEpoch(const sgp4::ElementSet& set)
{
    const core::CalendarEpoch epoch = core::EpochToCalendar(set.EpochYear, set.EpochDay);
    char epochText[64];
    // Whole seconds since midnight, split by division: 3661 gives hour 1, minute 61 % 60 = 1,
    // second 1. The remaining microseconds fill six digits.
    const long long seconds = epoch.Microseconds / 1000000;
    std::snprintf(epochText, sizeof epochText, "%04d-%02d-%02dT%02lld:%02lld:%02lld.%06lld", epoch.Year, epoch.Month,
                  epoch.Day, seconds / 3600, seconds / 60 % 60, seconds % 60,
                  static_cast<long long>(epoch.Microseconds % 1000000));
    return epochText;
}

}  // namespace detail

std::string OmmCreationDate()
{
    // SOURCE_DATE_EPOCH (seconds since 1970, UTC) makes a build's output
    // reproducible; otherwise the document is dated now.
    std::time_t now = std::time(nullptr);
    if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long seconds = std::strtoll(fixed, &end, 10);
        // The whole variable must be one number within the bounds. Empty text, trailing characters
        // or a negative value are passed over without a message, leaving the clock's time. strtoll
        // turns an overflow into its largest value, which the upper bound excludes.
        if (end != fixed && *end == '\0' && seconds >= 0 && seconds < 253402300800LL) now = static_cast<std::time_t>(seconds);
    }
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return text;
}

}  // namespace elements
