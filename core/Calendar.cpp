/*
 * Converts between calendar dates, Julian Day Numbers and the year with fractional day that
 * element sets use for their epochs. The calendar is Gregorian throughout, also for early years,
 * and rests on FloorDiv so that negative values count downwards evenly. Times of day are whole
 * microseconds in days of 86400 s.
 */
#include "core/Calendar.h"

#include <cmath>

namespace core {

namespace {
constexpr std::int64_t MicrosecondsPerDay = 86400LL * 1000000LL;
}  // namespace

// C++ division cuts towards zero; one is taken off when there is a remainder and the signs differ.
// -1 by 12 gives -1, not 0. b must not be 0.
long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool IsLeapYear(long long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInYear(long long year) { return IsLeapYear(year) ? 366 : 365; }

int DaysInMonth(long long year, int month)
{
    static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month out of range has 0 days, which also keeps the index inside the table.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

int DayOfYear(int year, int month, int day)
{
    int days = day;
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    return days;
}

// Fliegel and Van Flandern's relation on a year that begins in March, with
// floored division so that it holds for every year.
long long JulianDayNumber(long long year, int month, int day)
{
    // Month 14 of 2023 becomes February 2024.
    const long long months = year * 12 + (month - 1);  // roll the month over into the year
    year = FloorDiv(months, 12);
    month = static_cast<int>(months - year * 12) + 1;
    const long long a = month <= 2 ? 1 : 0;
    const long long y = year + 4800 - a;
    const long long m = month + 12 * a - 3;
    // 1 January 2000 has y = 6799 and m = 10 and gives 2451545.
    return day + FloorDiv(153 * m + 2, 5) + 365 * y + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400) - 32045;
}

CivilDate DateOfJulianDayNumber(long long julianDayNumber)
{
    const long long a = julianDayNumber + 32044;
    const long long b = FloorDiv(4 * a + 3, 146097);
    const long long c = a - FloorDiv(146097 * b, 4);
    const long long d = FloorDiv(4 * c + 3, 1461);
    const long long e = c - FloorDiv(1461 * d, 4);
    const long long m = FloorDiv(5 * e + 2, 153);
    CivilDate date;
    date.Day = static_cast<int>(e - FloorDiv(153 * m + 2, 5) + 1);
    date.Month = static_cast<int>(m + 3 - 12 * FloorDiv(m, 10));
    date.Year = 100 * b + d - 4800 + FloorDiv(m, 10);
    return date;
}

double JulianDayAt0h(int year, int month, int day)
{
    // Julian days begin at noon, so 0h lies half a day before the number: 2451544.5 for 1 January
    // 2000.
    return static_cast<double>(JulianDayNumber(year, month, day)) - 0.5;
}

CalendarEpoch EpochToCalendar(int year, double epochDay)
{
    // Whole microseconds from 1 January 0h; the day of the year keeps about
    // 5 ns at day 366, so the rounding is the only loss.
    std::int64_t micro = std::llround((epochDay - 1.0) * static_cast<double>(MicrosecondsPerDay));
    // Day 366.5 of 2023 is 365.5 days in, which leaves noon of 1 January 2024. Rounding up at the
    // very end of a year is carried the same way.
    while (micro >= static_cast<std::int64_t>(DaysInYear(year)) * MicrosecondsPerDay) {
        micro -= static_cast<std::int64_t>(DaysInYear(year)) * MicrosecondsPerDay;
        ++year;
    }
    while (micro < 0) {
        --year;
        micro += static_cast<std::int64_t>(DaysInYear(year)) * MicrosecondsPerDay;
    }
    CalendarEpoch epoch;
    epoch.Year = year;
    int dayIndex = static_cast<int>(micro / MicrosecondsPerDay);  // 0 = 1 January
    epoch.Microseconds = micro % MicrosecondsPerDay;
    int month = 1;
    // Index 59 in 2024 less January's 31 is 28, below February's 29, hence 29 February.
    while (month < 12 && dayIndex >= DaysInMonth(year, month)) {
        dayIndex -= DaysInMonth(year, month);
        ++month;
    }
    epoch.Month = month;
    epoch.Day = dayIndex + 1;
    return epoch;
}

double CalendarToEpochDay(int year, int month, int day, std::int64_t microseconds)
{
    // The day of the year counts from 1, so noon of 1 January is 1.5.
    return static_cast<double>(DayOfYear(year, month, day)) +
           static_cast<double>(microseconds) / static_cast<double>(MicrosecondsPerDay);
}

}  // namespace core
