#pragma once
// One mean-element set as SGP4/SDP4 takes it: Kozai mean motion, WGS-72,
// elements in TEME of epoch, epoch in UTC. Every real is double, the
// precision of the element-set standard and of the trackers.

#include <optional>
#include <string>
#include <vector>

namespace sgp4 {

// The start, stop and step (minutes from epoch) that a line 2 of the
// verification file carries after column 69.
struct PropagationWindow {
    double StartMinutes = 0.0;
    double StopMinutes = 0.0;
    double StepMinutes = 0.0;
};

// A window of UTC time that a set is meant for: the calendar month of a
// monthly-element block, or the span in a fitted set's name: whole days from
// 0h ("MOON yyyy-mm-dd +Nd") or whole hours from a whole hour
// ("MOON yyyy-mm-ddThh +Nh").
struct NamedSpan {
    int Year = 0;   // first day, Gregorian calendar, UTC 0h
    int Month = 0;  // 1..12
    int Day = 0;    // 1..31
    int Days = 0;   // length in days, >= 1; 0 when the length is given in Hours
    int Hour = 0;   // first hour UTC of the first day, 0..23 (0 for spans of Days)
    int Hours = 0;  // length in hours, >= 1, for spans named "+Nh"; 0 for spans of Days
};

// The span's start after 0h UTC of its first day, and its length, in days.
// The fit and the check both take the span's Julian Days from these, so that
// the check measures a fitted set over the very window it was fitted to.
// Check: {2025, 3, 1, 0, 12, 12} gives 0.5 and 0.5; {2025, 3, 1, 31} 0 and 31.
inline double SpanStartDays(const NamedSpan& span) { return static_cast<double>(span.Hour) / 24.0; }
inline double SpanLengthDays(const NamedSpan& span)
{
    return span.Hours > 0 ? static_cast<double>(span.Hours) / 24.0 : static_cast<double>(span.Days);
}

struct ElementSet {
    std::string Name;                     // name line, Satellite:, OBJECT_NAME; may be empty
    long CatalogNumber = 0;               // 0..99999
    char Classification = 'U';
    std::string InternationalDesignator;  // "98067A"; may be empty
    int EpochYear = 0;                    // four digits
    double EpochDay = 0.0;                // day of the year with fraction, 1.0 = 1 January 0h UTC
    double MeanMotionDot = 0.0;           // first time derivative of the mean motion / 2, rev/day^2
    double MeanMotionDdot = 0.0;          // second time derivative / 6, rev/day^3
    double BStar = 0.0;                   // drag term, 1/earth radii
    int EphemerisType = 0;
    int ElementSetNumber = 0;
    double Inclination = 0.0;        // deg
    double RightAscension = 0.0;     // deg, of the ascending node
    double Eccentricity = 0.0;       // [0, 1)
    double ArgumentOfPerigee = 0.0;  // deg
    double MeanAnomaly = 0.0;        // deg
    double MeanMotion = 0.0;         // rev/day
    long RevolutionNumber = 0;       // at epoch

    std::optional<PropagationWindow> Window;  // verification-file sets only
    std::optional<NamedSpan> Span;            // monthly blocks and fitted sets

    std::string SourceFile;  // where the set was read, for messages
    int SourceLine = 0;      // its first line there (1-based); 0 when not read
};

// The epoch as a UTC Julian Day in two parts: Day holds the Julian Day of
// 0h UTC of the epoch's date (x.5), Fraction the fraction of that day in
// [0, 1). Keeps the epoch's digits in full.
struct SplitJulianDay {
    double Day = 0.0;
    double Fraction = 0.0;
};
SplitJulianDay EpochJulianDay(const ElementSet& set);

// The limits of a propagation window, the same for a window on the command
// line and one in a file: start and stop within +-1e9 minutes (1900 years),
// a step above 0 and at most 1e9 minutes, the stop not before the start, at
// most core::MaximumSamples steps, and a step no finer than the resolution of
// a double near the window's largest minute (else adding it leaves the minute
// as it was and the steps cannot be told apart).
inline constexpr double MaximumWindowMinutes = 1.0e9;

// The part of a window that breaks a limit, and a reason that names the limit.
enum class WindowField { Start, Stop, Step };
struct WindowFault {
    WindowField Field = WindowField::Start;
    std::string Reason;  // "the stop lies before the start", ...
};
// Nothing when the window keeps every limit.
// Check: {0, 1440, 0} gives Step, "the step must be above 0 ..."; {0, 1440, 120} nothing.
std::optional<WindowFault> CheckWindow(const PropagationWindow& window);

// The minutes from epoch a window is propagated to, as the verification run
// steps it: start, start + step, ... with the steps accumulated (a step that
// is no binary fraction gives the same minutes), the last cut at stop. With
// withEpoch the epoch comes first, and a start at the epoch is not repeated.
// The loop is bounded by the count of steps the window holds, whatever the
// rounding. A window that CheckWindow refuses throws std::invalid_argument.
// Check: {0, 25, 10} without the epoch gives 0, 10, 20, 25; {-10, 10, 10}
// with it gives 0, -10, 0, 10.
std::vector<double> WindowMinutes(const PropagationWindow& window, bool withEpoch);

}  // namespace sgp4
