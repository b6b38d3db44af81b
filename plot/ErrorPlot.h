#pragma once
// A picture of the pointing error of element sets against time: one SVG
// document, UTC on the x axis, degrees on a logarithmic y axis.

#include <cstddef>
#include <string>
#include <vector>

namespace plot {

struct ErrorPoint {
    double UtcJulianDay = 0.0;
    double ErrorDeg = 0.0;
};

// One set, drawn over its own window.
struct PlotSet {
    std::string Name;
    double WindowStartUtcJulianDay = 0.0;
    double WindowEndUtcJulianDay = 0.0;
    std::vector<ErrorPoint> Points;
    // The second panel's values, when the picture has one (PlotPanels), in
    // that panel's unit (held in ErrorDeg); the same rules as Points.
    std::vector<ErrorPoint> SecondPoints;
};

// The sets of one input file (or of one fit) share a colour and a legend entry.
struct PlotGroup {
    std::string Label;  // file name, or the fit's span
    double MedianMaxErrorDeg = 0.0;
    double WorstMaxErrorDeg = 0.0;
    std::vector<PlotSet> Sets;
};

// The whole SVG document. Title names the period and the propagator. Every
// text that comes from outside (labels, set names, title) is escaped.
//
// ErrorPlotSvg: a 1200 x 500 px picture (it scales: viewBox), all text as
// SVG text. The plot area shows each set as one line over its points
// (sorted by time); the sets of group i take GroupColour(i), and short thin
// ticks in that colour hang from the top edge where one of its windows ends
// and the next begins (a row for each of four groups). A legend to the right names each group with its median and worst
// maximum error; every set line carries its name as a tooltip (<title>).
// Given:  groups  points in UTC Julian days and degrees; a point whose day is
//                 not finite or lies outside [MinimumJulianDay,
//                 MaximumJulianDay] is left out; one whose error is not
//                 finite is left out and breaks its line
//         title   any text; shown above the plot area
// The y axis spans whole decades chosen by ChooseDecades, each labelled (and
// 2 and 5 of each when it spans fewer than three); an error at or
// below the bottom of the axis (zero, negative, or tiny) is drawn on the
// bottom edge, one above the top on the top edge. The x axis spans the
// windows and points of all sets (a window day of exactly 0, the default,
// counts as unset). No data gives empty axes saying so. The legend names up
// to nine groups; of more, the first eight and a count of the rest.
// Reads and writes no global state; deterministic: the same arguments give
// the same bytes, whatever the C or C++ locale.
// Check:  the three files of tests/PlotSampleData.h over 2026 give decades
//         0.0001 to 100 deg and month ticks "Jan" ... "Jan"
std::string ErrorPlotSvg(const std::vector<PlotGroup>& groups, const std::string& title);

// What the y axes say, and whether a second panel with its own logarithmic
// axis (another quantity of the same sets: SecondPoints) sits under the
// first, sharing its time axis. The default is the picture above, byte for
// byte. With a second panel the picture is 1200 x 700 px: the first panel
// 52 to 380 px, the second 410 to 614 px, the time labels under the second.
struct PlotPanels {
    std::string AxisLabel = "Pointing error (deg, log scale)";
    bool SecondPanel = false;
    std::string SecondAxisLabel;  // e.g. "Doppler error (Hz, log scale)"
    // The decades the second axis may span, its values' unit: the smallest
    // whole-decade range holding every positive value, within these.
    int SecondLowestDecade = -3;
    int SecondHighestDecade = 6;
};
std::string ErrorPlotSvg(const std::vector<PlotGroup>& groups, const std::string& title, const PlotPanels& panels);

// ErrorPlotTitle: the title that names the period and the propagator,
// "Pointing error, 2026 Jan 1 to 2027 Jan 1 UTC, SDP4".
// Given:  start, end   UTC Julian days of the period, finite
//         propagator   its name, as it should read ("SGP4", "SDP4")
std::string ErrorPlotTitle(double startUtcJulianDay, double endUtcJulianDay, const std::string& propagator);
// The same with another first phrase in place of "Pointing error" (e.g.
// "Error from 52°N 0°E").
std::string ErrorPlotTitle(double startUtcJulianDay, double endUtcJulianDay, const std::string& propagator,
                           const std::string& what);

// The days the picture accepts: 4713 BC Jan 1 to about AD 22666.
constexpr double MinimumJulianDay = 0.0;
constexpr double MaximumJulianDay = 1.0e7;

// Where the picture puts things, in px of the document (origin top left).
struct PlotLayout {
    double Width = 1200.0, Height = 500.0;
    double PlotLeft = 88.0, PlotTop = 52.0, PlotRight = 840.0, PlotBottom = 414.0;  // the plot area
    double LegendLeft = 868.0;
};
PlotLayout ErrorPlotLayout();

// GroupColour: "#rrggbb" of group index; Okabe and Ito's palette for readers
// with colour-blindness (blue, vermilion, bluish green, reddish purple,
// orange, sky blue, black, yellow), repeated after eight groups with a dash
// pattern for each further round (GroupDashes).
// Check:  GroupColour(0) == "#0072B2", GroupColour(9) == "#D55E00"
std::string GroupColour(std::size_t index);
std::string GroupDashes(std::size_t index);  // "" for the first eight groups

// The decades of the y axis: 10^Lowest to 10^Highest degrees.
struct DecadeRange {
    int Lowest = -4;
    int Highest = 1;
};

// ChooseDecades: the smallest whole-decade range that holds every positive
// finite error of the groups, at least one decade wide, and clamped to
// [10^LowestDecade, 10^HighestDecade] degrees (a millionth of a degree is far
// below any pointing error that matters; no angle exceeds 180 degrees).
// No positive error: 10^-4 to 10^1. Zero and negative errors are left out.
// Check:  errors 0.0003 and 12 give Lowest -4, Highest 2
DecadeRange ChooseDecades(const std::vector<PlotGroup>& groups);
constexpr int LowestDecade = -6;
constexpr int HighestDecade = 3;

// FormatDegrees: an error in degrees with three significant digits in C
// notation ("0.0123", "1.23", "12.3", "0" for zero); "n/a" when not finite.
std::string FormatDegrees(double degrees);

}  // namespace plot
