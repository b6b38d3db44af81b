#pragma once
// Realistic sample data for the error picture: element sets whose pointing
// error grows over each window from a fresh value to a stale one, with a
// ripple at the lunar day (24.84 h) as the Moon's parallax and the set's
// error beat against each other.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plot/ErrorPlot.h"
#include "plot/TimeAxis.h"

namespace plot_samples {

constexpr double Pi = 3.14159265358979323846;
constexpr double LunarDay = 1.035;  // days, 24.84 h: the Moon returns to the same hour angle

struct Window {
    double Start, End;  // UTC Julian days
};

// Windows of whole calendar months from (year, month), count of them.
inline std::vector<Window> MonthlyWindows(int year, int month, int count)
{
    std::vector<Window> windows;
    for (int i = 0; i < count; ++i)
        windows.push_back({plot::JulianDayFromCivil({year, month + i, 1, 0, 0}),
                           plot::JulianDayFromCivil({year, month + i + 1, 1, 0, 0})});
    return windows;
}

// Windows of lengthDays each from start, back to back.
inline std::vector<Window> EvenWindows(double start, double lengthDays, int count)
{
    std::vector<Window> windows;
    for (int i = 0; i < count; ++i) windows.push_back({start + i * lengthDays, start + (i + 1) * lengthDays});
    return windows;
}

// One group: in every window the error grows geometrically from fromDeg to
// toDeg, times 1 +- 0.3 at the lunar day, one point per stepMinutes.
inline plot::PlotGroup SampleGroup(const std::string& label, const std::vector<Window>& windows, double fromDeg,
                                   double toDeg, double stepMinutes)
{
    plot::PlotGroup group;
    group.Label = label;
    std::vector<double> maxima;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        plot::PlotSet set;
        set.Name = label + " #" + std::to_string(i + 1);
        set.WindowStartUtcJulianDay = windows[i].Start;
        set.WindowEndUtcJulianDay = windows[i].End;
        const double length = windows[i].End - windows[i].Start;
        const int steps = static_cast<int>(std::lround(length * 1440.0 / stepMinutes));
        double maximum = 0.0;
        for (int k = 0; k <= steps; ++k) {
            const double t = length * k / steps;  // days into the window
            const double error = fromDeg * std::pow(toDeg / fromDeg, t / length) *
                                 (1.0 + 0.3 * std::sin(2.0 * Pi * t / LunarDay + i));
            set.Points.push_back({windows[i].Start + t, error});
            maximum = std::max(maximum, error);
        }
        maxima.push_back(maximum);
        group.Sets.push_back(set);
    }
    std::sort(maxima.begin(), maxima.end());
    if (!maxima.empty()) {
        const std::size_t n = maxima.size();
        group.MedianMaxErrorDeg = n % 2 ? maxima[n / 2] : 0.5 * (maxima[n / 2 - 1] + maxima[n / 2]);
        group.WorstMaxErrorDeg = maxima.back();
    }
    return group;
}

// Three files over 2026: monthly sets of 0.01 to 1 deg, weekly sets of 0.001
// to 0.02 deg, and a file of poor monthly sets of 2 to 15 deg.
inline std::vector<plot::PlotGroup> YearOfThreeFiles()
{
    const double jan1 = plot::JulianDayFromCivil({2026, 1, 1, 0, 0});
    return {SampleGroup("moon-2026-monthly.tle", MonthlyWindows(2026, 1, 12), 0.01, 1.0, 30.0),
            SampleGroup("moon-2026-weekly.tle", EvenWindows(jan1, 7.0, 52), 0.001, 0.02, 30.0),
            SampleGroup("old-elements-2026.txt", MonthlyWindows(2026, 1, 12), 2.0, 15.0, 30.0)};
}

}  // namespace plot_samples
