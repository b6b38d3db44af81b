#pragma once
// The operator's picture of a check from a station: where the Moon is (its
// elevation and azimuth over the window, shaded where it is below the
// minimum elevation), the echo's Doppler to set, and how far the sets are
// off, on one time axis. One SVG document.

#include <string>
#include <vector>

#include "plot/ErrorPlot.h"

namespace plot {

// The true Moon as the station sees it at one instant.
struct MoonTrackPoint {
    double UtcJulianDay = 0.0;
    double AzimuthDeg = 0.0;    // from north through east, [0, 360)
    double ElevationDeg = 0.0;  // [-90, 90]
    double RangeRateMPerS = 0.0;  // positive when receding
    double DopplerHz = 0.0;       // the echo's, at FrequencyMHz (0 without one)
};

struct StationPicture {
    std::string Title;     // the first heading line(s): the station; the period of the windows follows
    std::string Subtitle;  // the second: what else the picture shows (sets, theories)
    double MinElevationDeg = 0.0;
    double FrequencyMHz = 0.0;       // 0: the range rate in place of the Doppler, no Doppler error
    std::vector<MoonTrackPoint> Track;  // any order; a point with a day not finite is left out
    // The sets' errors: Points the topocentric direction error (deg),
    // SecondPoints the size of the Doppler error (Hz); a value that is not
    // finite (a sample with the Moon below the minimum) breaks the line.
    std::vector<PlotGroup> Groups;
};

// StationPlotSvg: a picture 1200 px wide and as tall as its panels (no empty
// canvas): the heading, wrapped at word boundaries and never cut; the
// Moon's elevation (solid, left axis, deg) and azimuth (dashed, right axis,
// N E S W) with the minimum elevation drawn; the echo's Doppler at the
// frequency (Hz, or kHz when it exceeds 10 kHz), or the range rate (m/s)
// without one; the sets' topocentric error (deg, log) and with a frequency
// their Doppler error (Hz, log), every log axis labelled at each decade
// (and at 2 and 5 when it spans fewer than three). The spans with the Moon
// below the minimum elevation are shaded across every panel. A legend to the
// right names the Moon's lines and each group with its median and worst
// largest error. Every outside text is escaped; deterministic, whatever the
// locale. No track gives the axes and "No data".
std::string StationPlotSvg(const StationPicture& picture);

}  // namespace plot
