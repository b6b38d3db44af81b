#pragma once
// Time scales as a tracker sees them: element-set epochs and the instants
// asked for are UTC; the ephemeris runs on TT.

namespace tracking {

// TT - UTC in seconds at a UTC instant (Julian Day). From 1960 on: ERFA's
// leap-second table (eraDat, with the pre-1972 rate terms) plus 32.184 s,
// kept at the table's last value after its end. Before 1960: a published
// polynomial model of Delta T. Defined for every instant.
double TtMinusUtcSeconds(double utcJulianDay);

// utc + (TT - UTC), as a Julian Day.
double UtcToTtJulianDay(double utcJulianDay);

}  // namespace tracking
