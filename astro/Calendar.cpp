#include "astro/Calendar.h"

#include <cmath>

#include "astro/AstroConstants.h"

namespace astro {

std::string_view MonthNames[13];

JulianDay DateToJulianDay(std::uint8_t day, std::uint8_t month, std::int16_t year)
{
    std::int16_t m = month;
    std::int16_t y = year;
    if (month <= 2) {
        m = static_cast<std::int16_t>(month + 12);
        y = static_cast<std::int16_t>(year - 1);  // 16-bit: -32768 - 1 wraps to 32767
    }
    const auto A = static_cast<std::int16_t>(y / 100.0L);
    const auto B = static_cast<std::int16_t>(2 - A + static_cast<std::int16_t>(A / 4.0L));
    return std::trunc(365.25L * y) + std::trunc(30.6001L * (m + 1)) + day + B + 1720994.5L;
}

void JulianDayToDate(JulianDay jd, std::uint8_t& day, std::uint8_t& month, std::int16_t& year)
{
    const long double Z = std::trunc(jd + 0.5000001L);
    long double A = Z;
    if (Z >= 2299161.0L) {
        const long double alpha = std::trunc((Z - 1867216.25L) / 36524.25L);
        A = Z + 1.0L + alpha - std::trunc(alpha / 4.0L);
    }
    const long double B = A + 1524.0L;
    const long double C = std::trunc((B - 122.1L) / 365.25L);
    const long double D = std::trunc(C * 365.25L);
    const long double E = std::trunc((B - D) / 30.6001L);
    // The 0.1 and 0.9 guard each cut against a difference a hair below a whole number.
    day = static_cast<std::uint8_t>(static_cast<long long>(B - D - std::trunc(E * 30.6001L) + 0.1L));
    month = static_cast<std::uint8_t>(E < 13.5L ? static_cast<long long>(E - 0.9L) : static_cast<long long>(E - 12.9L));
    const long long c = static_cast<long long>(C);
    year = static_cast<std::int16_t>(month > 2.5L ? c - 4716 : c - 4715);
}

JulianDay DayStart(JulianDay jd) { return std::floor(jd + 0.5000001L) - 0.5L; }

bool GregorianDateOf(JulianDay jd, std::uint8_t& day, std::uint8_t& month, std::int16_t& year)
{
    const JulianDay start = DayStart(jd);
    // A year near the right one: 1721059.5 is 1 January of the year 0 and a
    // Gregorian year has 365.2425 days on average. DateToJulianDay's own
    // calendar strays from that by days only, so the month whose first day
    // is the last one not after start lies within a year either way.
    const long double estimate = std::floor((start - 1721059.5L) / 365.2425L);
    if (!(estimate >= -32770.0L && estimate <= 32770.0L)) return false;
    const int middle = static_cast<int>(estimate);
    bool found = false;
    JulianDay first = 0.0L;
    int foundYear = 0;
    int foundMonth = 0;
    for (int y = middle - 2; y <= middle + 2; ++y) {
        if (y < -32767 || y > 32767) continue;  // 1 January of -32768 is out of DateToJulianDay's reach
        for (int m = 1; m <= 12; ++m) {
            const JulianDay candidate = DateToJulianDay(1, static_cast<std::uint8_t>(m), static_cast<std::int16_t>(y));
            if (candidate <= start && (!found || candidate > first)) {
                found = true;
                first = candidate;
                foundYear = y;
                foundMonth = m;
            }
        }
    }
    if (!found) return false;
    const long double offset = start - first;  // whole days
    // The month's length: up to the next month's first day; December has 31.
    const long double length =
        foundMonth == 12 ? 31.0L
                         : DateToJulianDay(1, static_cast<std::uint8_t>(foundMonth + 1),
                                           static_cast<std::int16_t>(foundYear)) -
                               first;
    if (!(offset < length)) return false;  // past the last month reached
    day = static_cast<std::uint8_t>(static_cast<int>(offset) + 1);
    month = static_cast<std::uint8_t>(foundMonth);
    year = static_cast<std::int16_t>(foundYear);
    return true;
}

JulianCenturies CenturiesSince1900(JulianDay jd)
{
    return (jd - StartValues.JulianDay1900) / StartValues.DaysPerCentury;
}

}  // namespace astro
