#pragma once
// UT1 - UTC, and the Moon as a tracker that turns the sky with UTC must see
// it. Trackers place a station by GMST of UTC (UT1 taken as UTC); the real
// Earth turns with UT1, so the true Moon seen from the station is the Moon
// turned about the TEME z axis by -omega (UT1 - UTC). A set fitted to that
// turned Moon gives, as the tracker evaluates it, the true azimuth and
// elevation. UT1 - UTC is given as one value, or read day by day from the
// IERS finals2000A text (Bulletin A, fixed columns).

#include <string>
#include <vector>

#include "tracking/MoonTruth.h"
#include "tracking/StationCheck.h"

namespace tracking {

// The daily values of a finals2000A file: MJD (UTC, 0h) and Bulletin A's
// UT1 - UTC (s), in order, one per day.
struct IersTable {
    std::string Path;  // the file, for the messages and the outputs
    std::vector<double> Mjd;
    std::vector<double> Ut1MinusUtcSeconds;
};

// Reads finals2000A text: columns 8-15 the MJD, 58 the flag (I or P) of
// Bulletin A's UT1 - UTC, 59-68 that value in seconds (F10.7); a line
// whose columns 58-68 are blank (the days past the predictions) ends the
// table. Throws io::Error (bad input) naming the file, the line and the
// field for a line that is not of that form, a value outside -0.9 ... 0.9 s
// (+- 1 s at most), days out of order or missing, or no value at all.
// Check: the excerpt tests/data/finals2000A-2025.txt: 2025-01-01 (MJD 60676)
//        0.0440187 s.
IersTable ReadIersFinals(const std::string& text, const std::string& path);

// The same from a file; io::Error (bad input) naming it when it cannot be read.
IersTable ReadIersFile(const std::string& path);

// UT1 - UTC: one value, or a table.
struct Ut1MinusUtc {
    double Seconds = 0.0;  // without a table
    bool FromTable = false;
    IersTable Table;

    // The value at a UTC instant: the table's values read linearly between
    // its days; across a leap second (a day's step of nearly 1 s) the step
    // falls at the next day's 0h, where UTC jumps. Outside the table its
    // first or last value (Covers says whether it reaches).
    double At(double utcJulianDay) const;
    // Whether the table's days reach over [from, to] (always, without one).
    bool Covers(double fromUtcJulianDay, double toUtcJulianDay) const;
    // "UT1 - UTC 0.4 s", or "UT1 - UTC from FILE (0.0123 ... 0.0456 s)"
    // over [from, to] (its extremes at the table's days and the ends).
    std::string Text(double fromUtcJulianDay, double toUtcJulianDay) const;
};

// The largest |UT1 - UTC| accepted, s: it stays below 0.9 s by the rule of
// leap seconds, and a file's value beyond 1 s is a misread column.
inline constexpr double MaxUt1MinusUtcSeconds = 1.0;

// Turns a TEME position and velocity about z by -EarthRotationRadPerS *
// ut1MinusUtcSeconds: x' = x cos a + y sin a, y' = -x sin a + y cos a with
// a = omega (UT1 - UTC) (R3(a) applied to the vector). 0 s leaves them
// exactly as they are.
void TurnForUt1(double ut1MinusUtcSeconds, double position[3], double velocity[3]);

// The same for whole samples, each at its own instant's value.
void TurnForUt1(const Ut1MinusUtc& ut1, std::vector<MoonSample>& samples);
void TurnForUt1(const Ut1MinusUtc& ut1, std::vector<TruthState>& states);

}  // namespace tracking
