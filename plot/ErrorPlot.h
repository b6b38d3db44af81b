#pragma once
// A picture of the pointing error of element sets against time: one SVG
// document, UTC on the x axis, degrees on a logarithmic y axis.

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
std::string ErrorPlotSvg(const std::vector<PlotGroup>& groups, const std::string& title);

}  // namespace plot
