#pragma once
// Time scales as a tracker sees them: element-set epochs and the instants
// asked for are UTC; the ephemeris runs on TT.

namespace tracking {

// 1960 January 1, 0h UTC: the start of UTC and of ERFA's leap-second table.
inline constexpr double UtcStartJulianDay = 2436934.5;

// TT - UTC in seconds at a UTC instant (Julian Day). From 1960 on: ERFA's
// leap-second table (eraDat, with the pre-1972 rate terms) plus 32.184 s,
// kept at the table's last value after its end. Before 1960: a published
// polynomial model of Delta T. Defined for every instant.
// Given:  utcJulianDay  any finite Julian Day (NaN and infinities give NaN)
// Reads:  nothing global; safe from several threads.
// Check:  2025-01-01 0h UTC (2460676.5) gives 69.184 s (37 s + 32.184 s).
double TtMinusUtcSeconds(double utcJulianDay);

// utc + (TT - UTC), as a Julian Day.
double UtcToTtJulianDay(double utcJulianDay);

// The Delta T model used before 1960 (Espenak and Meeus, "Polynomial
// expressions for Delta T", NASA, 2006: the Five Millennium Canon's rows),
// in seconds of TT - UT at the decimal year y (the long-term parabola
// -20 + 32 ((y - 1820)/100)^2 before -500). Valid as a model up to 1961;
// TtMinusUtcSeconds switches to the leap-second table at 1960.0.
// Check: y = 1900.0 gives -2.79 s.
double DeltaTModelSeconds(double decimalYear);

// The decimal year of a Julian Day, in Julian years from 2000 January 1 0h:
// 2000 + (jd - 2451544.5) / 365.25. 1960.0 falls exactly on 1960 January 1
// 0h; the drift against the Gregorian year (0.0075 day a year) is far below
// what the Delta T model resolves.
double DecimalYear(double julianDay);

}  // namespace tracking
