/*
 * Draws a Moon track for one station and the errors of element sets as stacked panels over one UTC
 * axis, returned as SVG text. Track points are filtered, sorted and thinned first, because the
 * time span, the axis ranges and the shading are all read from them. Layout then runs from the top
 * down, since the document's height depends on the wrapped heading and on the number of panels,
 * and must be known before the svg element opens. Writing comes last and from back to front:
 * shading, grid, curves, frames, time axis, legend. Later elements paint over earlier ones, so
 * that order matters.
 */
#include "plot/StationPlot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "core/Units.h"
#include "plot/SvgWriter.h"
#include "plot/TimeAxis.h"

namespace plot {

namespace {

constexpr const char* FontFamily = "DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif";
constexpr const char* TextColour = "#222222";
constexpr const char* MutedTextColour = "#555555";
constexpr const char* MajorGridColour = "#d4d4d4";
constexpr const char* MinorGridColour = "#ececec";
// Also fills the swatch in the legend, so the two stay the same.
constexpr const char* BelowColour = "#e4e4e4";  // the shading where the Moon is below the minimum
constexpr const char* ElevationColour = "#000000";
// Used for the azimuth curve, its legend line and the labels on the right, which ties that axis to
// its curve.
constexpr const char* AzimuthColour = "#D55E00";
constexpr const char* DopplerColour = "#CC79A7";

// Only the width is fixed; the height follows from the heading and the panels.
constexpr double Width = 1200.0;
// The 70 px between PlotRight and LegendLeft hold the azimuth labels.
constexpr double PlotLeft = 88.0, PlotRight = 860.0, LegendLeft = 930.0;
constexpr int MaxTimeTicks = 13;
// Characters that fit a line across the picture: 18 px bold DejaVu Sans is
// about 11 px a character, 14 px about 8.
constexpr std::size_t TitleCharacters = 96;
constexpr std::size_t SubtitleCharacters = 130;
constexpr std::size_t LegendCharacters = 30;
// One entry is three lines of text, with baselines 14, 32 and 49 px below its top.
constexpr double LegendEntryHeight = 60.0;

std::string Px(double value) { return FormatNumber(value, 2); }

// NaN and both infinities fail, and both bounds are allowed. Track points, windows and error
// points all pass through here before they reach the time mapping.
bool UsableDay(double jd) { return std::isfinite(jd) && jd >= MinimumJulianDay && jd <= MaximumJulianDay; }

const std::string Degree = "\xC2\xB0";
const std::string Minus = "\xE2\x88\x92";  // the minus sign, wider than a hyphen

// A tick value as a label: the minus sign for negatives.
std::string SignedLabel(double value, int decimals)
{
    // The sign is put on after formatting. A value so close to zero that it formats as "0" gets
    // none, so a tick that has drifted slightly below zero is not labelled as negative.
    const std::string text = FormatNumber(std::fabs(value), decimals);
    return value < 0.0 && text != "0" ? Minus + text : text;
}

// A linear axis from Low to High with ticks every Step.
struct LinearAxis {
    double Low = 0.0, High = 1.0, Step = 1.0;
};

// The step of 1, 2 or 5 times a power of ten that gives at most maxTicks
// intervals over [low, high], and the range widened to whole steps.
LinearAxis NiceAxis(double low, double high, int maxTicks)
{
    // An empty range would make the step zero and its logarithm infinite. Padding by at least 1
    // avoids this: 0 to 0 becomes -1 to 1, and 200 to 200 becomes 180 to 220.
    if (!(high > low)) {
        const double pad = std::max(1.0, std::fabs(low) * 0.1);
        low -= pad;
        high += pad;
    }
    // Example: -30 to 85 with maxTicks 6 gives raw 19.17 and power 10; 1 x 10 is too small, 2 x 10
    // is enough, so the step is 20 and the range becomes -40 to 100. The widened range can hold
    // one or two steps more than maxTicks.
    const double raw = (high - low) / maxTicks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // Stands if rounding in the logarithm leaves even 10 x power just under raw.
    double step = power * 10.0;
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

// Digits needed to tell ticks apart: a step of 0.5 gives 1, 0.05 gives 2. The 1e-9 keeps an exact
// power such as 0.001 from gaining a digit when its logarithm comes out slightly too large.
int DecimalsOf(double step) { return step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9)); }

// One panel: its place, and how a value maps to y.
struct Panel {
    // Pixels of the document, where y grows downwards, so Bottom is the larger number.
    double Top = 0.0, Bottom = 0.0;
    bool Log = false;
    double Low = 0.0, High = 1.0;  // linear: the values; log: the decades
    // Values outside the axis land on its nearer edge instead of leaving the panel. High must be
    // greater than Low, as their difference is the divisor. Example for a log panel with decades
    // -4 to 0: 0.01 has logarithm -2, so t is 0.5 and the point sits half way up.
    double Y(double value) const
    {
        double t = 0.0;
        if (Log) {
            // Zero and negative values have no logarithm and are drawn on the bottom edge.
            const double lg = value > 0.0 ? std::log10(value) : Low;
            t = (std::clamp(lg, Low, High) - Low) / (High - Low);
        } else {
            t = (std::clamp(value, Low, High) - Low) / (High - Low);
        }
        return Bottom - t * (Bottom - Top);
    }
};

// The smallest whole-decade range holding every positive finite value of
// the points `of` picks, within [lowest, highest], at least one decade.
std::pair<int, int> DecadesOf(const std::vector<PlotGroup>& groups,
                              const std::function<const std::vector<ErrorPoint>&(const PlotSet&)>& of, int lowest,
                              int highest)
{
    // With these starting values, largest stays 0 exactly when no point qualifies, which is the
    // test after the loop.
    double smallest = std::numeric_limits<double>::infinity(), largest = 0.0;
    for (const PlotGroup& group : groups)
        for (const PlotSet& set : group.Sets)
            for (const ErrorPoint& p : of(set))
                if (std::isfinite(p.ErrorDeg) && p.ErrorDeg > 0.0 && UsableDay(p.UtcJulianDay)) {
                    smallest = std::min(smallest, p.ErrorDeg);
                    largest = std::max(largest, p.ErrorDeg);
                }
    // Nothing positive to show: an arbitrary two-decade axis near the lower limit, -5 to -3 for
    // limits starting at -6.
    if (!(largest > 0.0)) return {lowest + 1, lowest + 3};
    // The 1e-9 here and below keeps a value that is an exact power of ten on its own decade line
    // when its logarithm is off by a rounding error. Example: 0.0003 and 12 have logarithms -3.52
    // and 1.08 and give -4 and 2.
    int low = static_cast<int>(std::floor(std::max<double>(std::log10(smallest) + 1e-9, lowest)));
    int high = static_cast<int>(std::ceil(std::min<double>(std::log10(largest) - 1e-9, highest)));
    // The order matters: low is held one below highest first, so that low + 1 is a valid lower
    // bound for high. A single value of 0.01 gives -2 for both, and high is then raised to -1.
    low = std::clamp(low, lowest, highest - 1);
    high = std::clamp(high, low + 1, highest);
    return {low, high};
}

}  // namespace

// Works in two passes. The first fixes the span, the ranges and the place of each panel without
// writing anything; the second writes the elements. The input is not changed: the points are
// copied before they are sorted.
std::string StationPlotSvg(const StationPicture& picture)
{
    // A positive frequency turns the second panel from range rate into echo Doppler and adds a
    // fourth panel for the Doppler errors.
    const bool doppler = picture.FrequencyMHz > 0.0;
    std::vector<MoonTrackPoint> track;
    for (const MoonTrackPoint& p : picture.Track)
        if (UsableDay(p.UtcJulianDay)) track.push_back(p);
    // The sort must come before std::unique, which only drops equal neighbours. It is stable, so
    // of several points at one instant the first one given is kept. The shading and the azimuth
    // breaks below also rely on this order.
    std::stable_sort(track.begin(), track.end(),
                     [](const MoonTrackPoint& a, const MoonTrackPoint& b) { return a.UtcJulianDay < b.UtcJulianDay; });
    // Sets of one file may share instants: one Moon for each.
    track.erase(std::unique(track.begin(), track.end(),
                            [](const MoonTrackPoint& a, const MoonTrackPoint& b) {
                                return a.UtcJulianDay == b.UtcJulianDay;
                            }),
                track.end());

    // The time span: the track and every set's window.
    double start = std::numeric_limits<double>::infinity(), end = -start;
    for (const MoonTrackPoint& p : track) {
        start = std::min(start, p.UtcJulianDay);
        end = std::max(end, p.UtcJulianDay);
    }
    // Error points do not widen the span. One outside it maps to an x beyond the plot area, where
    // the clip path hides it.
    for (const PlotGroup& group : picture.Groups)
        for (const PlotSet& set : group.Sets)
            for (const double jd : {set.WindowStartUtcJulianDay, set.WindowEndUtcJulianDay})
                if (UsableDay(jd) && jd != 0.0) {
                    start = std::min(start, jd);
                    end = std::max(end, jd);
                }
    const bool anyTime = start <= end;  // else no period for the title
    // Finite values, so that the mapping and the ticks still work without data; the next step
    // widens them to one day.
    if (!anyTime) start = end = 2451545.0;
    // Spans under a minute are widened by half a day on both sides, which also keeps the divisor
    // in X from being zero. A single instant then lies in the middle, at x = 88 + 0.5 x 772 = 474.
    // The dates in the title come from the widened span.
    if (end - start < 1.0 / core::MinutesPerDay) {
        start -= 0.5;
        end += 0.5;
    }
    const double plotWidth = PlotRight - PlotLeft;
    // Does not clamp: days outside the span give an x outside the plot area.
    const auto X = [&](double jd) { return PlotLeft + (jd - start) / (end - start) * plotWidth; };

    // The heading: wrapped, never cut.
    const std::string title =
        picture.Title + (anyTime ? ", " + FormatUtcDate(start) + " to " + FormatUtcDate(end) + " UTC" : "");
    const std::vector<std::string> titleLines = WrapWords(SanitizeText(title), TitleCharacters);
    const std::vector<std::string> subtitleLines = WrapWords(SanitizeText(picture.Subtitle), SubtitleCharacters);
    double y = 32.0;
    const double titleTop = y;
    // y becomes the baseline of the last heading line: two title lines and one subtitle line give
    // 32 + 23 + 20 = 75. The test for empty matters because size() - 1 is unsigned and would wrap
    // to a huge number.
    y += 23.0 * (titleLines.empty() ? 0 : titleLines.size() - 1) + 20.0 * subtitleLines.size();

    // The panels, top down, each with its heading above it.
    constexpr double HeadingRoom = 30.0, Gap = 12.0;
    // Both start at the minimum elevation, so its dashed line lies within the axis even when the
    // track stays well above or below it.
    double minElevation = picture.MinElevationDeg, maxElevation = picture.MinElevationDeg;
    // Starting from zero keeps the zero line on the panel, also when the Moon only approaches or
    // only recedes.
    double lowMotion = 0.0, highMotion = 0.0;
    bool kilohertz = false;
    for (const MoonTrackPoint& p : track) {
        minElevation = std::min(minElevation, p.ElevationDeg);
        maxElevation = std::max(maxElevation, p.ElevationDeg);
        const double motion = doppler ? p.DopplerHz : p.RangeRateMPerS;
        lowMotion = std::min(lowMotion, motion);
        highMotion = std::max(highMotion, motion);
    }
    // Above 10000 Hz in either direction the panel changes to kHz; -12000 Hz is then drawn as -12.
    // The axis and the curve must both be divided by motionUnit. Range rates stay in m/s.
    if (doppler && std::max(std::fabs(lowMotion), std::fabs(highMotion)) > 10000.0) kilohertz = true;
    const double motionUnit = kilohertz ? 1000.0 : 1.0;

    struct Drawn {
        Panel Axis;
        std::string Heading;
        LinearAxis Linear;
    };
    std::vector<Drawn> panels;
    // Moves y down past the panel it adds, so the order of the calls is the order on the page. The
    // indices are used again below: 0 elevation and azimuth, 1 motion, 2 pointing error, 3 Doppler
    // error. For a log panel low and high are decades, and linear is not read.
    const auto addPanel = [&](double height, bool log, double low, double high, std::string heading, LinearAxis linear) {
        y += HeadingRoom;
        Drawn d;
        d.Axis.Top = y;
        d.Axis.Bottom = y + height;
        d.Axis.Log = log;
        d.Axis.Low = low;
        d.Axis.High = high;
        d.Heading = std::move(heading);
        d.Linear = linear;
        panels.push_back(d);
        y += height + Gap;
    };
    // Asks for at least 10 degrees above the lowest elevation, capped at 90, so a nearly flat
    // track is not stretched over the whole panel.
    const LinearAxis elevationAxis =
        NiceAxis(std::max(-90.0, minElevation), std::min(90.0, std::max(maxElevation, minElevation + 10.0)), 6);
    // Rounding to whole steps can pass the zenith: -30 to 85 becomes -40 to 100, and the top is
    // cut back to 90.
    addPanel(230.0, false, std::max(-90.0, elevationAxis.Low), std::min(90.0, elevationAxis.High),
             "Where the Moon is: elevation (deg, solid, left) and azimuth (dashed, right)", elevationAxis);
    const LinearAxis motionAxis = NiceAxis(lowMotion / motionUnit, highMotion / motionUnit, 5);
    char frequency[48];
    // %g drops trailing zeros, so 1296.0 reads "1296".
    std::snprintf(frequency, sizeof frequency, "%g", picture.FrequencyMHz);
    addPanel(150.0, false, motionAxis.Low, motionAxis.High,
             doppler ? std::string("Echo Doppler to set at ") + frequency + " MHz (" + (kilohertz ? "kHz" : "Hz") +
                           "; positive: the echo comes back higher)"
                     : std::string("Range rate of the Moon (m/s; negative: approaching)"),
             motionAxis);
    // The lambda spells out its reference return type. Without it, it would return a copy, and the
    // std::function would hand out a reference to a vector that is already gone.
    const auto [errorLow, errorHigh] = DecadesOf(
        picture.Groups, [](const PlotSet& s) -> const std::vector<ErrorPoint>& { return s.Points; }, LowestDecade,
        HighestDecade);
    addPanel(170.0, true, errorLow, errorHigh, "Error of the sets: pointing, as the station sees it (deg, log)", {});
    if (doppler) {
        // The limits equal the default second-axis decades in PlotPanels.
        const auto [low, high] = DecadesOf(
            picture.Groups, [](const PlotSet& s) -> const std::vector<ErrorPoint>& { return s.SecondPoints; }, -3, 6);
        addPanel(130.0, true, low, high, "Error of the sets: echo Doppler (Hz, log)", {});
    }
    const double timeAxisBottom = panels.back().Axis.Bottom;
    // The 78 px hold the tick labels at 22 and 40 px and the axis caption at 66 px below the last
    // panel. With one title line and no subtitle the height is 774 px, or 946 px with the Doppler
    // error panel.
    const double height = timeAxisBottom + 78.0;

    SvgWriter w;
    w.Open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                   {"width", Px(Width)},
                   {"height", Px(height)},
                   {"viewBox", "0 0 " + Px(Width) + " " + Px(height)},
                   {"font-family", FontFamily},
                   {"font-size", "14"},
                   {"fill", TextColour}});
    w.Text("title", {}, title + (picture.Subtitle.empty() ? "" : ". " + picture.Subtitle));
    w.Empty("rect", {{"width", Px(Width)}, {"height", Px(height)}, {"fill", "#ffffff"}});
    w.Open("defs", {});
    // The number in the id is the panel's index; the curve groups below refer to it by that name.
    for (std::size_t i = 0; i < panels.size(); ++i) {
        w.Open("clipPath", {{"id", "panel-" + std::to_string(i)}});
        w.Empty("rect", {{"x", Px(PlotLeft)}, {"y", Px(panels[i].Axis.Top)}, {"width", Px(plotWidth)},
                         {"height", Px(panels[i].Axis.Bottom - panels[i].Axis.Top)}});
        w.Close();
    }
    w.Close();

    // The heading.
    double line = titleTop;
    for (const std::string& text : titleLines) {
        w.Text("text", {{"x", Px(PlotLeft)}, {"y", Px(line)}, {"font-size", "18"}, {"font-weight", "bold"}}, text);
        line += 23.0;
    }
    // The loop moved on by 23 px, but the first subtitle line belongs 20 px below the title, as
    // counted into y above.
    line -= 3.0;
    for (const std::string& text : subtitleLines) {
        w.Text("text", {{"x", Px(PlotLeft)}, {"y", Px(line)}, {"fill", MutedTextColour}}, text);
        line += 20.0;
    }

    // The spans with the Moon below the minimum: from half way to the sample
    // before to half way to the one after.
    std::vector<std::pair<double, double>> below;
    // Example: samples at days 10, 11, 12 and 13 with 11 and 12 below the minimum give 10.5 to
    // 11.5 and 11.5 to 12.5, merged into one span. Neighbours compute the same midpoint, so they
    // meet exactly. The first and last samples have no outer neighbour, and their span stops at
    // the sample itself.
    for (std::size_t i = 0; i < track.size(); ++i) {
        if (track[i].ElevationDeg >= picture.MinElevationDeg) continue;
        const double from = i == 0 ? track[i].UtcJulianDay : (track[i - 1].UtcJulianDay + track[i].UtcJulianDay) / 2;
        const double to =
            i + 1 == track.size() ? track[i].UtcJulianDay : (track[i].UtcJulianDay + track[i + 1].UtcJulianDay) / 2;
        if (!below.empty() && below.back().second >= from) {
            below.back().second = to;
        } else {
            below.emplace_back(from, to);
        }
    }

    const std::vector<TimeTick> ticks = ChooseTimeTicks(start, end, MaxTimeTicks);
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const Panel& p = panels[i].Axis;
        w.Text("text", {{"x", Px(PlotLeft)}, {"y", Px(p.Top - 9)}, {"font-size", "14"}, {"font-weight", "bold"},
                        {"fill", MutedTextColour}},
               panels[i].Heading);
        // Written before the grid and the curves so that they stay visible on top of it.
        w.Open("g", {{"class", "below-minimum"}, {"fill", BelowColour}, {"stroke", "none"}});
        // At least 1 px wide, so a short dip, or a single sample with no width, still shows.
        for (const auto& [from, to] : below)
            w.Empty("rect", {{"x", Px(X(from))}, {"y", Px(p.Top)}, {"width", Px(std::max(X(to) - X(from), 1.0))},
                             {"height", Px(p.Bottom - p.Top)}});
        w.Close();
        // Grid and the left axis' labels.
        w.Open("g", {{"stroke-width", "1"}, {"shape-rendering", "crispEdges"}});
        const auto horizontal = [&](double at, const char* colour) {
            w.Empty("line", {{"x1", Px(PlotLeft)}, {"x2", Px(PlotRight)}, {"y1", Px(at)}, {"y2", Px(at)}, {"stroke", colour}});
        };
        for (const TimeTick& tick : ticks)
            w.Empty("line", {{"x1", Px(X(tick.UtcJulianDay))}, {"x2", Px(X(tick.UtcJulianDay))}, {"y1", Px(p.Top)},
                             {"y2", Px(p.Bottom)}, {"stroke", MajorGridColour}});
        // Collected while the grid is drawn and written afterwards, because the labels need a
        // group with different attributes.
        std::vector<std::pair<double, std::string>> labels;
        if (p.Log) {
            // The casts lose nothing: a log panel stores whole decades in these fields.
            const int low = static_cast<int>(p.Low), high = static_cast<int>(p.High);
            const bool fine = high - low < 3;  // few decades: 2 and 5 labelled as well
            for (int k = low; k < high; ++k)
                for (int m = 2; m <= 9; ++m) {
                    // The lines crowd together towards the next decade, as on log paper. For k =
                    // -2 the labelled ones read 0.02 and 0.05, with -k decimals.
                    const double value = m * std::pow(10.0, k);
                    horizontal(p.Y(value), MinorGridColour);
                    if (fine && (m == 2 || m == 5)) labels.emplace_back(value, FormatNumber(value, std::max(0, -k)));
                }
            for (int k = low; k <= high; ++k) {
                horizontal(p.Y(std::pow(10.0, k)), MajorGridColour);
                labels.emplace_back(std::pow(10.0, k), FormatNumber(std::pow(10.0, k), std::max(0, -k)));
            }
        } else {
            const LinearAxis& a = panels[i].Linear;
            const int decimals = DecimalsOf(a.Step);
            // Adding up steps gathers rounding errors; the small allowance keeps the top tick from
            // being lost. The zero line is recognised with the same allowance and drawn darker.
            for (double v = p.Low; v <= p.High + a.Step * 1e-9; v += a.Step) {
                horizontal(p.Y(v), std::fabs(v) < a.Step * 1e-9 ? "#9a9a9a" : MajorGridColour);
                labels.emplace_back(v, SignedLabel(v, decimals) + (i == 0 ? Degree : ""));
            }
        }
        w.Close();
        w.Open("g", {{"class", "y-labels"}, {"text-anchor", "end"}, {"font-size", "13"}});
        for (const auto& [value, text] : labels)
            w.Text("text", {{"x", Px(PlotLeft - 8)}, {"y", Px(p.Y(value) + 4.5)}}, text);
        w.Close();
    }

    // The Moon: elevation with the minimum, azimuth on its own axis.
    const auto polyline = [&](const std::vector<std::pair<double, double>>& points, const char* colour,
                              const char* dashes, const std::string& name) {
        // Happens when a gap comes before the first usable point or directly after another gap.
        if (points.empty()) return;
        std::string coordinates;
        for (const auto& [px, py] : points) coordinates += (coordinates.empty() ? "" : " ") + Px(px) + "," + Px(py);
        // A polyline with one point draws nothing, so a lone point becomes a small dot.
        if (points.size() == 1) {
            w.Open("circle", {{"cx", Px(points[0].first)}, {"cy", Px(points[0].second)}, {"r", "2"}, {"fill", colour},
                              {"stroke", "none"}});
        } else {
            w.Open("polyline", {{"points", coordinates}, {"fill", "none"}, {"stroke", colour}, {"stroke-width", "2"},
                                {"stroke-linejoin", "round"}, {"stroke-dasharray", dashes}});
        }
        // Written before Close so that the title is a child of the shape, which makes it the
        // tooltip.
        w.Text("title", {}, name);
        w.Close();
    };
    // All panels have been added by now, so references into the vector stay valid.
    const Panel& sky = panels[0].Axis;
    // The same place on the page with a scale of its own, 0 to 360 degrees, so 90 degrees lies a
    // quarter of the way up.
    Panel azimuth = sky;
    azimuth.Low = 0.0;
    azimuth.High = 360.0;
    w.Open("g", {{"id", "moon"}, {"clip-path", "url(#panel-0)"}});
    const double minimumY = sky.Y(picture.MinElevationDeg);
    w.Empty("line", {{"x1", Px(PlotLeft)}, {"x2", Px(PlotRight)}, {"y1", Px(minimumY)}, {"y2", Px(minimumY)},
                     {"stroke", "#666666"}, {"stroke-width", "1.5"}, {"stroke-dasharray", "2 3"}});
    std::vector<std::pair<double, double>> run;
    for (const MoonTrackPoint& p : track) run.emplace_back(X(p.UtcJulianDay), sky.Y(p.ElevationDeg));
    polyline(run, ElevationColour, "none", "elevation (deg)");
    run.clear();
    for (std::size_t i = 0; i < track.size(); ++i) {
        // Through north the azimuth jumps between 360 and 0: the line breaks.
        if (i > 0 && std::fabs(track[i].AzimuthDeg - track[i - 1].AzimuthDeg) > 180.0) {
            // Example: 350 to 10 differs by 340, so the run ends at 350 and a new one starts at
            // 10. Joined, they would draw a line across nearly the whole panel. The samples must
            // be close enough that the true change stays below 180 degrees.
            polyline(run, AzimuthColour, "7 4", "azimuth (deg)");
            run.clear();
        }
        run.emplace_back(X(track[i].UtcJulianDay), azimuth.Y(track[i].AzimuthDeg));
    }
    polyline(run, AzimuthColour, "7 4", "azimuth (deg)");
    w.Close();
    // Outside the clipped group, so the text is not cut when the line lies near the top of the
    // panel.
    w.Text("text", {{"x", Px(PlotRight - 6)}, {"y", Px(minimumY - 5)}, {"text-anchor", "end"}, {"font-size", "12"},
                    {"fill", MutedTextColour}},
           "minimum " + FormatNumber(picture.MinElevationDeg, 1) + Degree);
    w.Open("g", {{"class", "azimuth-labels"}, {"font-size", "13"}, {"fill", AzimuthColour}});
    // North stands at both ends, since 0 and 360 degrees are the same direction.
    const char* compass[] = {"N", "E", "S", "W", "N"};
    for (int k = 0; k <= 4; ++k)
        w.Text("text", {{"x", Px(PlotRight + 8)}, {"y", Px(azimuth.Y(90.0 * k) + 4.5)}},
               std::string(compass[k]) + " " + std::to_string(90 * k) + Degree);
    w.Close();

    // The echo's Doppler (or the range rate).
    const Panel& motion = panels[1].Axis;
    w.Open("g", {{"id", "doppler"}, {"clip-path", "url(#panel-1)"}});
    run.clear();
    for (const MoonTrackPoint& p : track)
        run.emplace_back(X(p.UtcJulianDay), motion.Y((doppler ? p.DopplerHz : p.RangeRateMPerS) / motionUnit));
    polyline(run, DopplerColour, "none", doppler ? "echo Doppler" : "range rate (m/s)");
    w.Close();

    // The sets' errors, each group in its colour.
    for (std::size_t i = 2; i < panels.size(); ++i) {
        const Panel& p = panels[i].Axis;
        // Index 3 exists only when a frequency is given.
        const bool second = i == 3;
        w.Open("g", {{"class", "errors"}, {"clip-path", "url(#panel-" + std::to_string(i) + ")"}});
        for (std::size_t g = 0; g < picture.Groups.size(); ++g) {
            // Named strings, because polyline receives pointers into them through c_str().
            const std::string colour = GroupColour(g), dashes = GroupDashes(g);
            for (const PlotSet& set : picture.Groups[g].Sets) {
                std::vector<ErrorPoint> points;
                for (const ErrorPoint& e : second ? set.SecondPoints : set.Points)
                    if (UsableDay(e.UtcJulianDay)) points.push_back(e);
                std::stable_sort(points.begin(), points.end(),
                                 [](const ErrorPoint& a, const ErrorPoint& b) { return a.UtcJulianDay < b.UtcJulianDay; });
                // run is shared by all curves and polyline does not empty it, so it still holds
                // the previous curve.
                run.clear();
                for (const ErrorPoint& e : points) {
                    // A value that is not finite ends the line here, and the next finite one
                    // starts a new line under the same name. A point with an unusable day was
                    // dropped above and leaves no gap.
                    if (!std::isfinite(e.ErrorDeg)) {
                        polyline(run, colour.c_str(), dashes.empty() ? "none" : dashes.c_str(), set.Name);
                        run.clear();
                        continue;
                    }
                    run.emplace_back(X(e.UtcJulianDay), p.Y(e.ErrorDeg));
                }
                polyline(run, colour.c_str(), dashes.empty() ? "none" : dashes.c_str(), set.Name);
            }
        }
        w.Close();
    }

    // Frames, then the time axis under the last panel.
    for (const Drawn& d : panels)
        w.Empty("rect", {{"x", Px(PlotLeft)}, {"y", Px(d.Axis.Top)}, {"width", Px(plotWidth)},
                         {"height", Px(d.Axis.Bottom - d.Axis.Top)}, {"fill", "none"}, {"stroke", "#444444"},
                         {"stroke-width", "1"}, {"shape-rendering", "crispEdges"}});
    w.Open("g", {{"id", "x-axis"}, {"text-anchor", "middle"}});
    for (const TimeTick& tick : ticks) {
        const double x = X(tick.UtcJulianDay);
        w.Empty("line", {{"x1", Px(x)}, {"x2", Px(x)}, {"y1", Px(timeAxisBottom)}, {"y2", Px(timeAxisBottom + 5)},
                         {"stroke", "#444444"}, {"shape-rendering", "crispEdges"}});
        w.Text("text", {{"x", Px(x)}, {"y", Px(timeAxisBottom + 22)}}, tick.Label);
        if (!tick.SecondLine.empty())
            w.Text("text", {{"x", Px(x)}, {"y", Px(timeAxisBottom + 40)}, {"fill", MutedTextColour}}, tick.SecondLine);
    }
    w.Close();
    w.Text("text", {{"x", Px((PlotLeft + PlotRight) / 2)}, {"y", Px(height - 12)}, {"text-anchor", "middle"},
                    {"font-size", "15"}},
           "Time (UTC)");
    // Depends on the track alone; the error panels still show whatever the groups contain.
    if (track.empty())
        w.Text("text", {{"x", Px((PlotLeft + PlotRight) / 2)}, {"y", Px((sky.Top + sky.Bottom) / 2)},
                        {"text-anchor", "middle"}, {"fill", MutedTextColour}},
               "No data");

    // The legend: the Moon's lines, the shading, then the groups.
    w.Open("g", {{"id", "legend"}});
    // The running position of the legend; each entry below moves it down, so the entries must be
    // written in reading order.
    double top = panels[0].Axis.Top + 4.0;
    const auto legendLine = [&](const char* colour, const char* dashes, const std::string& text, double width) {
        w.Empty("line", {{"x1", Px(LegendLeft)}, {"x2", Px(LegendLeft + 26)}, {"y1", Px(top + 9)}, {"y2", Px(top + 9)},
                         {"stroke", colour}, {"stroke-width", Px(width)}, {"stroke-dasharray", dashes}});
        w.Text("text", {{"x", Px(LegendLeft + 34)}, {"y", Px(top + 14)}}, text);
        top += 24.0;
    };
    w.Text("text", {{"x", Px(LegendLeft)}, {"y", Px(top)}, {"font-size", "13"}, {"font-weight", "bold"},
                    {"fill", MutedTextColour}},
           "The true Moon");
    top += 10.0;
    legendLine(ElevationColour, "none", "elevation", 2.0);
    legendLine(AzimuthColour, "7 4", "azimuth", 2.0);
    legendLine(DopplerColour, "none", doppler ? "echo Doppler" : "range rate", 2.0);
    legendLine("#666666", "2 3", "minimum elevation", 1.5);
    w.Empty("rect", {{"x", Px(LegendLeft)}, {"y", Px(top + 2)}, {"width", "26"}, {"height", "14"}, {"fill", BelowColour}});
    w.Text("text", {{"x", Px(LegendLeft + 34)}, {"y", Px(top + 14)}}, "Moon below the minimum");
    top += 40.0;
    w.Text("text", {{"x", Px(LegendLeft)}, {"y", Px(top)}, {"font-size", "13"}, {"font-weight", "bold"},
                    {"fill", MutedTextColour}},
           "Largest pointing error per set");
    top += 10.0;
    // Counts the 60 px entries that fit above a 40 px bottom margin. At 774 px the list starts at
    // 222, so (774 - 40 - 222) / 60 leaves room for 8. The lower limit of 1 keeps the conversion
    // from a negative number and room - 1 from wrapping.
    const std::size_t room = static_cast<std::size_t>(std::max(1.0, (height - 40.0 - top) / LegendEntryHeight));
    // When the groups do not fit, one place is given up for the line with the count: with room for
    // 8, twelve groups show 7 and "and 5 more".
    const std::size_t shown = picture.Groups.size() <= room ? picture.Groups.size() : room - 1;
    for (std::size_t g = 0; g < shown; ++g) {
        const std::string dashes = GroupDashes(g);
        w.Open("g", {{"class", "legend-entry"}});
        // The tooltip carries the full label, as the visible one is shortened to LegendCharacters.
        w.Text("title", {}, picture.Groups[g].Label);
        w.Empty("line", {{"x1", Px(LegendLeft)}, {"x2", Px(LegendLeft + 26)}, {"y1", Px(top + 9)}, {"y2", Px(top + 9)},
                         {"stroke", GroupColour(g)}, {"stroke-width", "3"},
                         {"stroke-dasharray", dashes.empty() ? "none" : dashes}});
        w.Text("text", {{"x", Px(LegendLeft + 34)}, {"y", Px(top + 14)}},
               ShortenMiddle(SanitizeText(picture.Groups[g].Label), LegendCharacters));
        const auto degrees = [](double value) {
            const std::string text = FormatDegrees(value);
            // No degree sign after the "n/a" that stands for a value that is not finite.
            return std::isfinite(value) ? text + Degree : text;
        };
        w.Text("text", {{"x", Px(LegendLeft + 34)}, {"y", Px(top + 32)}, {"font-size", "13"}, {"fill", MutedTextColour}},
               "median " + degrees(picture.Groups[g].MedianMaxErrorDeg));
        w.Text("text", {{"x", Px(LegendLeft + 34)}, {"y", Px(top + 49)}, {"font-size", "13"}, {"fill", MutedTextColour}},
               "worst " + degrees(picture.Groups[g].WorstMaxErrorDeg));
        w.Close();
        top += LegendEntryHeight;
    }
    if (shown < picture.Groups.size())
        w.Text("text", {{"x", Px(LegendLeft + 34)}, {"y", Px(top + 14)}, {"fill", MutedTextColour}},
               "and " + std::to_string(picture.Groups.size() - shown) + " more");
    w.Close();
    return w.Finish();
}

}  // namespace plot
