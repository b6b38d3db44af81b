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

JulianCenturies CenturiesSince1900(JulianDay jd)
{
    return (jd - JulianDay1900Value) / DaysPerCenturyValue;
}

}  // namespace astro
