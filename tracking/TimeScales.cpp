#include "tracking/TimeScales.h"

#include <erfa.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/Units.h"

namespace tracking {

namespace {

constexpr double TtMinusTaiSeconds = 32.184;
using core::SecondsPerDay;

// One row of the Delta T model: for From <= y < To,
// Delta T = sum over k of C[k] t^k seconds, t = (y - Origin) / Scale.
struct DeltaTRow {
    double From, To;    // decimal years
    double Origin;      // decimal year
    double Scale;       // years per unit of t
    double C[8];        // s, coefficient of t^0 .. t^7
};

constexpr double Infinity = std::numeric_limits<double>::infinity();

// Espenak and Meeus (2006), the rows up to 1961. The fractions 1/7129,
// 1/1174000, 1/233174, 1/233 and 1/2547 are the published divisors.
inline constexpr DeltaTRow DeltaTRows[] = {
    // long-term parabola before -500
    {-Infinity, -500.0, 1820.0, 100.0, {-20.0, 0.0, 32.0}},
    {-500.0, 500.0, 0.0, 100.0,
     {10583.6, -1014.41, 33.78311, -5.952053, -0.1798452, 0.022174192, 0.0090316521}},
    {500.0, 1600.0, 1000.0, 100.0,
     {1574.2, -556.01, 71.23472, 0.319781, -0.8503463, -0.005050998, 0.0083572073}},
    {1600.0, 1700.0, 1600.0, 1.0, {120.0, -0.9808, -0.01532, 1.0 / 7129.0}},
    {1700.0, 1800.0, 1700.0, 1.0, {8.83, 0.1603, -0.0059285, 0.00013336, -1.0 / 1174000.0}},
    {1800.0, 1860.0, 1800.0, 1.0,
     {13.72, -0.332447, 0.0068612, 0.0041116, -0.00037436, 0.0000121272, -0.0000001699, 0.000000000875}},
    {1860.0, 1900.0, 1860.0, 1.0, {7.62, 0.5737, -0.251754, 0.01680668, -0.0004473624, 1.0 / 233174.0}},
    {1900.0, 1920.0, 1900.0, 1.0, {-2.79, 1.494119, -0.0598939, 0.0061966, -0.000197}},
    {1920.0, 1941.0, 1920.0, 1.0, {21.20, 0.84493, -0.076100, 0.0020936}},
    {1941.0, 1961.0, 1950.0, 1.0, {29.07, 0.407, -1.0 / 233.0, 1.0 / 2547.0}},
};

// The last instant handed to the calendar conversion: 9999 December 31.
// Every later instant lies past the leap-second table's end as well, where
// eraDat gives the table's last value, so clamping changes no result and
// keeps eraJd2cal (which refuses JD > 1e9) and eraDat in their ranges.
constexpr double LastCalendarJulianDay = 5373483.5;

double LeapSecondTableTaiMinusUtc(double utcJulianDay)
{
    const double jd = std::fmin(utcJulianDay, LastCalendarJulianDay);
    int year, month, day;
    double fraction;
    if (eraJd2cal(jd, 0.0, &year, &month, &day, &fraction) != 0) {
        throw std::logic_error("TT - UTC: no calendar date for JD " + std::to_string(jd));
    }
    double taiMinusUtc = 0.0;
    const int status = eraDat(year, month, day, fraction, &taiMinusUtc);
    switch (status) {
    case 0:
        return taiMinusUtc;
    case 1:
        // "Dubious year": five or more years past the table's release. The
        // value is still computed, the table's last one: the convention
        // wanted after the table's end. (+1 also flags years before 1960,
        // which never come here.)
        if (year < 1960) break;
        return taiMinusUtc;
    default:
        // -1 bad year, -2 bad month, -3 bad day, -4 bad fraction, -5
        // internal: impossible for a date that eraJd2cal produced.
        break;
    }
    throw std::logic_error("TT - UTC: eraDat status " + std::to_string(status) + " for " + std::to_string(year) +
                           "-" + std::to_string(month) + "-" + std::to_string(day));
}

}  // namespace

double DecimalYear(double julianDay) { return 2000.0 + (julianDay - 2451544.5) / 365.25; }

double DeltaTModelSeconds(double decimalYear)
{
    if (!std::isfinite(decimalYear)) return std::numeric_limits<double>::quiet_NaN();
    const DeltaTRow* row = &DeltaTRows[0];
    for (const DeltaTRow& r : DeltaTRows) {
        row = &r;
        if (decimalYear < r.To) break;
    }
    const double t = (decimalYear - row->Origin) / row->Scale;
    double sum = 0.0;
    for (int k = 7; k >= 0; --k) sum = sum * t + row->C[k];
    return sum;
}

double TtMinusUtcSeconds(double utcJulianDay)
{
    if (!std::isfinite(utcJulianDay)) return std::numeric_limits<double>::quiet_NaN();
    if (utcJulianDay < UtcStartJulianDay) return DeltaTModelSeconds(DecimalYear(utcJulianDay));
    return LeapSecondTableTaiMinusUtc(utcJulianDay) + TtMinusTaiSeconds;
}

double UtcToTtJulianDay(double utcJulianDay) { return utcJulianDay + TtMinusUtcSeconds(utcJulianDay) / SecondsPerDay; }

}  // namespace tracking
