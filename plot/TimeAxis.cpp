/*
 * Converts between Julian days and calendar minutes, and picks labelled tick marks for a time
 * axis. ChooseTimeTicks tries steps from fine to coarse, lets Generate build the ticks of each
 * plausible one and returns the first list that is short enough. Generate counts in whole units
 * (steps from midnight, day numbers, month indexes, years) and derives each instant from its
 * count, so rounding errors do not add up along the axis. A day number stands for noon of its date
 * while the calendar day starts at midnight, hence the shifts by 0.5.
 */
#include "plot/TimeAxis.h"

#include <cmath>

#include "core/Calendar.h"
#include "core/Units.h"

namespace plot {

namespace {

constexpr const char* MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

using core::DaysInMonth;
using core::FloorDiv;

long long DayNumber(long long year, int month, int day) { return core::JulianDayNumber(year, month, day); }

void DateOfDayNumber(long long jdn, long long& year, int& month, int& day)
{
    const core::CivilDate date = core::DateOfJulianDayNumber(jdn);
    year = date.Year;
    month = date.Month;
    day = date.Day;
}

// Holds for 0 to 99, since the tens digit is a single character.
std::string TwoDigits(int value) { return std::string(1, char('0' + value / 10)) + char('0' + value % 10); }

std::string MonthDay(const CivilMinute& c) { return std::string(MonthNames[c.Month - 1]) + " " + std::to_string(c.Day); }

enum class Unit { Minute, Day, Month, Year };

struct Step {
    Unit Kind;
    int Count;  // minutes, days, months or years per step
};

// Ordered from fine to coarse, because ChooseTimeTicks returns the first step that fits. Year
// steps are not listed; they are worked out there.
constexpr Step Steps[] = {
    {Unit::Minute, 10},  {Unit::Minute, 15},  {Unit::Minute, 30},  {Unit::Minute, 60},  {Unit::Minute, 120},
    {Unit::Minute, 180}, {Unit::Minute, 360}, {Unit::Minute, 720}, {Unit::Day, 1},      {Unit::Day, 2},
    {Unit::Day, 5},      {Unit::Day, 10},     {Unit::Day, 15},     {Unit::Month, 1},    {Unit::Month, 2},
    {Unit::Month, 3},    {Unit::Month, 6},
};

// Average lengths, good enough to estimate a tick count; the ticks themselves come from the
// calendar.
double ApproximateDays(const Step& step)
{
    switch (step.Kind) {
    case Unit::Minute: return step.Count / core::MinutesPerDay;
    case Unit::Day: return step.Count;
    case Unit::Month: return step.Count * 30.44;
    case Unit::Year: return step.Count * 365.25;
    }
    return 1.0;
}

// A tick lies within [start, end] give or take a few milliseconds.
constexpr double EdgeToleranceDays = 1e-7;

std::vector<TimeTick> Generate(const Step& step, double start, double end)
{
    std::vector<TimeTick> ticks;
    // The final range check for every kind of step: the loops below may offer candidates just
    // outside the span, such as the 1st of the month that holds start.
    const auto add = [&](double jd) {
        if (jd >= start - EdgeToleranceDays && jd <= end + EdgeToleranceDays) ticks.push_back({jd, "", ""});
    };
    switch (step.Kind) {
    case Unit::Minute: {
        // Adding 0.5 makes k count steps from a midnight, and since the minute steps in the table
        // divide a day evenly, ticks fall on the same clock times each day. The 1e-6 keeps a tick
        // that lies exactly on an end from being lost to rounding.
        const double first = std::ceil((start + 0.5) * core::MinutesPerDay / step.Count - 1e-6);
        const double last = std::floor((end + 0.5) * core::MinutesPerDay / step.Count + 1e-6);
        for (double k = first; k <= last; k += 1.0) add(k * step.Count / core::MinutesPerDay - 0.5);
        break;
    }
    case Unit::Day: {
        // The first date whose midnight is not before start: 2461041.5 gives 2461042, and the tick
        // is placed at 2461042 - 0.5.
        const auto first = static_cast<long long>(std::ceil(start + 0.5 - EdgeToleranceDays));
        const auto last = static_cast<long long>(std::floor(end + 0.5 + EdgeToleranceDays));
        for (long long jdn = first; jdn <= last; ++jdn) {
            long long year;
            int month, day;
            DateOfDayNumber(jdn, year, month, day);
            const int n = step.Count;
            // Counting restarts on each 1st, so a step of 5 gives days 1, 6, 11, 16, 21, 26 and
            // 31.
            const bool onStep = (day - 1) % n == 0;
            // Drops a tick whose label would crowd the next 1st. With a step of 5 at least 3 days
            // must remain: in a 31-day month day 26 has 6 and stays, day 31 has 1 and goes.
            const bool roomBeforeNextMonth = DaysInMonth(year, month) - day + 1 >= (n + 1) / 2;
            if (n == 1 || (onStep && (day == 1 || roomBeforeNextMonth))) add(jdn - 0.5);
        }
        break;
    }
    case Unit::Month: {
        const CivilMinute from = CivilFromJulianDay(start);
        // One running month index makes the turn of the year need no special case: December 2026
        // is 24323, and 24324 is January 2027.
        for (long long index = from.Year * 12 + (from.Month - 1);; ++index) {
            const long long year = FloorDiv(index, 12);
            const int month = static_cast<int>(index - year * 12) + 1;
            const double jd = DayNumber(year, month, 1) - 0.5;
            if (jd > end + EdgeToleranceDays) break;
            // Counted from January, so a step of 3 gives January, April, July and October wherever
            // the span starts.
            if ((month - 1) % step.Count == 0) add(jd);
        }
        break;
    }
    case Unit::Year: {
        const long long n = step.Count;
        // Rounds the start year up to a multiple of n: with n = 5, 2026 becomes 2030 and 2025
        // stays.
        const long long firstYear = FloorDiv(CivilFromJulianDay(start).Year + n - 1, n) * n;
        for (long long year = firstYear;; year += n) {
            const double jd = DayNumber(year, 1, 1) - 0.5;
            if (jd > end + EdgeToleranceDays) break;
            add(jd);
        }
        break;
    }
    }
    // Labels, and the date or year where it first appears or changes.
    std::string previous;
    for (auto& tick : ticks) {
        const CivilMinute c = CivilFromJulianDay(tick.UtcJulianDay);
        std::string context;
        switch (step.Kind) {
        case Unit::Minute:
            tick.Label = TwoDigits(c.Hour) + ":" + TwoDigits(c.Minute);
            context = std::to_string(c.Year) + " " + MonthDay(c);
            break;
        case Unit::Day:
            tick.Label = MonthDay(c);
            context = std::to_string(c.Year);
            break;
        case Unit::Month:
            tick.Label = MonthNames[c.Month - 1];
            context = std::to_string(c.Year);
            break;
        case Unit::Year: tick.Label = std::to_string(c.Year); break;
        }
        // previous starts empty, so the first tick carries its date or year too. Year ticks have
        // an empty context and get no second line.
        if (context != previous) tick.SecondLine = context;
        previous = context;
    }
    return ticks;
}

}  // namespace

CivilMinute CivilFromJulianDay(double utcJulianDay)
{
    // Rounding to whole minutes before splitting carries into the date: 20 seconds before midnight
    // becomes 00:00 of the next day, not 24:00.
    const auto minutes = static_cast<long long>(std::llround((utcJulianDay + 0.5) * core::MinutesPerDay));
    const long long jdn = FloorDiv(minutes, 1440);
    const auto minuteOfDay = static_cast<int>(minutes - jdn * 1440);
    CivilMinute c;
    DateOfDayNumber(jdn, c.Year, c.Month, c.Day);
    c.Hour = minuteOfDay / 60;
    c.Minute = minuteOfDay % 60;
    return c;
}

double JulianDayFromCivil(const CivilMinute& civil)
{
    // Steps back from noon to 0h, then adds the time: 2000 Jan 1 12:00 is 2451545 - 0.5 +
    // 720/1440.
    return static_cast<double>(DayNumber(civil.Year, civil.Month, civil.Day)) - 0.5 +
           (civil.Hour * 60.0 + civil.Minute) / core::MinutesPerDay;
}

std::string FormatUtcDate(double utcJulianDay)
{
    const CivilMinute c = CivilFromJulianDay(utcJulianDay);
    std::string text = std::to_string(c.Year) + " " + MonthDay(c);
    if (c.Hour != 0 || c.Minute != 0) text += " " + TwoDigits(c.Hour) + ":" + TwoDigits(c.Minute);
    return text;
}

std::vector<TimeTick> ChooseTimeTicks(double start, double end, int maxTicks)
{
    if (maxTicks < 2) maxTicks = 2;
    const double span = end - start;
    for (const Step& step : Steps) {
        // The margin is wide because the estimate is rough. For a year and 14 ticks the limit is
        // 32: 10-day steps (about 36) are skipped, 15-day steps (about 24) are built and rejected,
        // and months give 13.
        if (span / ApproximateDays(step) > 2.0 * maxTicks + 4.0) continue;  // far too many: skip the count
        auto ticks = Generate(step, start, end);
        if (static_cast<int>(ticks.size()) <= maxTicks) return ticks;
    }
    // Years: 1, 2, 5 times a power of ten, counted before they are made.
    for (long long scale = 1;; scale *= 10) {
        for (const int factor : {1, 2, 5}) {
            const long long n = scale * factor;
            // A span of N steps can hold N + 1 ticks, hence one less than maxTicks. The real count
            // is still checked below.
            if (span / (n * 365.25) > maxTicks - 1.0) continue;
            // Ends the search and keeps the cast to int below in range.
            if (n > 1000000000LL) return Generate({Unit::Year, 1000000000}, start, end);  // beyond any calendar use
            auto ticks = Generate({Unit::Year, static_cast<int>(n)}, start, end);
            if (static_cast<int>(ticks.size()) <= maxTicks) return ticks;
        }
    }
}

}  // namespace plot
