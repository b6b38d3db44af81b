#include "core/Calendar.h"

#include <cmath>

namespace sgp4 {

namespace {
constexpr std::int64_t MicrosecondsPerDay = 86400LL * 1000000LL;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }

int DaysInMonth(int year, int month)
{
    static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

int DayOfYear(int year, int month, int day)
{
    int days = day;
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    return days;
}

double JulianDayAt0h(int year, int month, int day)
{
    const long y = year - 1;
    const long daysBeforeYear = 365L * y + y / 4 - y / 100 + y / 400;  // from 0001-01-01
    return 1721425.5 + static_cast<double>(daysBeforeYear + DayOfYear(year, month, day) - 1);
}

CalendarEpoch EpochToCalendar(int year, double epochDay)
{
    // Whole microseconds from 1 January 0h; the day of the year keeps about
    // 5 ns at day 366, so the rounding is the only loss.
    std::int64_t micro = std::llround((epochDay - 1.0) * static_cast<double>(MicrosecondsPerDay));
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
    return static_cast<double>(DayOfYear(year, month, day)) +
           static_cast<double>(microseconds) / static_cast<double>(MicrosecondsPerDay);
}

}  // namespace sgp4
