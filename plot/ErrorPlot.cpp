#include "plot/ErrorPlot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/Units.h"
#include "plot/SvgWriter.h"
#include "plot/TimeAxis.h"

namespace plot {

namespace {

constexpr const char* Palette[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                   "#E69F00", "#56B4E9", "#000000", "#F0E442"};
constexpr std::size_t PaletteSize = sizeof Palette / sizeof Palette[0];
constexpr const char* DashPatterns[] = {"", "8 4", "2 3", "8 3 2 3"};

// The character limits below are measured for DejaVu Sans, the first choice here; another first
// font needs new limits.
constexpr const char* FontFamily = "DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif";
constexpr const char* TextColour = "#222222";
constexpr const char* MutedTextColour = "#555555";
constexpr const char* MajorGridColour = "#d4d4d4";
constexpr const char* MinorGridColour = "#ececec";

// Characters that fit: the title across the picture, a legend label in its
// column (about 7.7 px per character of 14 px DejaVu Sans).
constexpr std::size_t TitleCharacters = 100;
constexpr double TitleLineHeight = 23.0;
constexpr std::size_t LegendCharacters = 38;
// Holds two lines of text, with baselines 14 and 32 px below the top of the entry.
constexpr double LegendEntryHeight = 44.0;
constexpr int MaxTimeTicks = 13;  // about 60 px per label across the plot area
constexpr int BoundaryRows = 4;
// Ticks are 1 px shorter than their row, so ticks of neighbouring rows at the same time stay
// apart. The fourth row ends 3 * 9 + 8 = 35 px below the top edge.
constexpr double BoundaryRowHeight = 9.0, BoundaryTickLength = 8.0;
constexpr double LegendHeadHeight = 26.0;
// The picture with a second panel: taller, the first panel shorter.
constexpr double SecondPanelHeight = 700.0, FirstPanelBottom = 380.0;
// Below 614 the taller picture keeps 86 px for two lines of tick labels (at 636 and 654) and the
// axis title (at 686).
constexpr double SecondPanelTop = 410.0, SecondPanelBottom = 614.0;

std::string Px(double value) { return FormatNumber(value, 2); }

// Decides whether a point can be drawn. Zero and negative errors pass, although they have no
// logarithm: ChooseDecadesOf skips them and Panel::Y puts them on the bottom edge.
bool Usable(const ErrorPoint& p)
{
    return std::isfinite(p.UtcJulianDay) && std::isfinite(p.ErrorDeg) && p.UtcJulianDay >= MinimumJulianDay &&
           p.UtcJulianDay <= MaximumJulianDay;
}

// Tests the day alone, so a point with a usable day but no finite error can still mark a gap in
// its line.
bool UsableDay(double jd) { return std::isfinite(jd) && jd >= MinimumJulianDay && jd <= MaximumJulianDay; }

// Label of decade k: "0.001", "1", "100".
std::string DecadeLabel(int k) { return FormatNumber(std::pow(10.0, k), k < 0 ? -k : 0); }

// A run of points of one set in px, thinned to at most four per pixel
// column (the first, lowest, highest and last), which draws the same.
std::vector<std::pair<double, double>> Thin(const std::vector<std::pair<double, double>>& run)
{
    // Points must come in time order, so that those of one column are adjacent, and x must be
    // finite: a NaN equals no column and the outer loop would not advance. For y = 5, 9, 2, 7, 4
    // in one column, the points 5, 9, 2 and 4 stay and 7 goes.
    std::vector<std::pair<double, double>> out;
    std::size_t i = 0;
    while (i < run.size()) {
        const double column = std::floor(run[i].first);
        std::size_t j = i, lowest = i, highest = i;
        while (j < run.size() && std::floor(run[j].first) == column) {
            if (run[j].second < run[lowest].second) lowest = j;
            if (run[j].second > run[highest].second) highest = j;
            ++j;
        }
        // The min and max put the four indices in ascending order, so the thinned line keeps its
        // direction in time and equal indices are neighbours. Comparing with the previous one is
        // then enough to drop repeats; a column with a single point yields it once.
        std::size_t keep[] = {i, std::min(lowest, highest), std::max(lowest, highest), j - 1};
        for (std::size_t k = 0; k < 4; ++k)
            if (k == 0 || keep[k] != keep[k - 1]) out.push_back(run[keep[k]]);
        i = j;
    }
    return out;
}

}  // namespace

PlotLayout ErrorPlotLayout() { return PlotLayout{}; }

std::string ErrorPlotTitle(double startUtcJulianDay, double endUtcJulianDay, const std::string& propagator)
{
    return ErrorPlotTitle(startUtcJulianDay, endUtcJulianDay, propagator, "Pointing error");
}

std::string ErrorPlotTitle(double startUtcJulianDay, double endUtcJulianDay, const std::string& propagator,
                           const std::string& what)
{
    return what + ", " + FormatUtcDate(startUtcJulianDay) + " to " + FormatUtcDate(endUtcJulianDay) + " UTC, " +
           propagator;
}

// Colours repeat after eight groups; GroupDashes changes the pattern at that point, so a pair of
// colour and dashes returns only after 8 * 4 = 32 groups.
std::string GroupColour(std::size_t index) { return Palette[index % PaletteSize]; }

// The division counts completed rounds of the palette: indices 0 to 7 take the first pattern, and
// index 9 takes the second colour with "8 4".
std::string GroupDashes(std::size_t index)
{
    return DashPatterns[(index / PaletteSize) % (sizeof DashPatterns / sizeof DashPatterns[0])];
}

namespace {

// ChooseDecades over the points `of` each set picks, within [lowestDecade, highestDecade].
template <typename PointsOf>
DecadeRange ChooseDecadesOf(const std::vector<PlotGroup>& groups, PointsOf of, int lowestDecade, int highestDecade)
{
    // Only positive errors take part, as the scale is logarithmic; if largest is still 0 after the
    // scan there were none, and the default range is returned.
    double smallest = std::numeric_limits<double>::infinity(), largest = 0.0;
    for (const auto& group : groups)
        for (const auto& set : group.Sets)
            for (const auto& p : of(set))
                if (Usable(p) && p.ErrorDeg > 0.0) {
                    smallest = std::min(smallest, p.ErrorDeg);
                    largest = std::max(largest, p.ErrorDeg);
                }
    DecadeRange range;
    if (!(largest > 0.0)) return range;
    // A relative 1e-9 keeps an exact power of ten (log10 may miss it by an
    // ulp) on its own decade line rather than one decade further out.
    range.Lowest = static_cast<int>(std::floor(std::max<double>(std::log10(smallest) + 1e-9, lowestDecade)));
    // Rounding outward makes whole decades enclose the data: errors from 0.003 to 0.5 have
    // logarithms of about -2.52 and -0.30, which gives -3 to 0, an axis from 0.001 to 1.
    range.Highest = static_cast<int>(std::ceil(std::min<double>(std::log10(largest) - 1e-9, highestDecade)));
    // These clamps keep Highest at least one above Lowest, which Panel::Y needs for its division.
    // If all errors are 0.01, both ends come out as -2 and Highest is raised to -1. The caller's
    // limits must satisfy lowestDecade < highestDecade, or std::clamp gets its bounds in the wrong
    // order.
    range.Lowest = std::clamp(range.Lowest, lowestDecade, highestDecade - 1);
    range.Highest = std::clamp(range.Highest, range.Lowest + 1, highestDecade);
    return range;
}

}  // namespace

DecadeRange ChooseDecades(const std::vector<PlotGroup>& groups)
{
    return ChooseDecadesOf(
        groups, [](const PlotSet& set) -> const std::vector<ErrorPoint>& { return set.Points; }, LowestDecade,
        HighestDecade);
}

std::string FormatDegrees(double degrees)
{
    if (!std::isfinite(degrees)) return "n/a";
    // Zero has to leave before the logarithm, whose result of minus infinity cannot be converted
    // to int.
    if (degrees == 0.0) return "0";
    // Gives three significant digits: 0.0123 has magnitude -2 and gets 4 decimals, 12.3 has
    // magnitude 1 and gets 1. From 100 up no decimals remain but all integer digits stay; for tiny
    // values the limit of 9 decimals leaves fewer digits.
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(degrees))));
    return FormatNumber(degrees, std::clamp(2 - magnitude, 0, 9));
}

std::string ErrorPlotSvg(const std::vector<PlotGroup>& groups, const std::string& title)
{
    return ErrorPlotSvg(groups, title, PlotPanels{});
}

namespace {

// The time axis: the span of every window and point, and where an instant
// falls across the plot area, px.
struct TimeScale {
    double Start = 0.0, End = 0.0;  // UTC Julian Days
    bool AnyPoint = false;          // a usable point in some set
    double Left = 0.0, Width = 0.0;  // the plot area, px
    double X(double jd) const { return Left + (jd - Start) / (End - Start) * Width; }
};

TimeScale TimeScaleOf(const std::vector<PlotGroup>& groups, const PlotLayout& L)
{
    TimeScale time;
    time.Left = L.PlotLeft;
    time.Width = L.PlotRight - L.PlotLeft;
    double start = std::numeric_limits<double>::infinity(), end = -start;
    for (const auto& group : groups)
        for (const auto& set : group.Sets) {
            for (const double jd : {set.WindowStartUtcJulianDay, set.WindowEndUtcJulianDay})
                if (UsableDay(jd) && jd != 0.0) {  // 0: a window left unset
                    start = std::min(start, jd);
                    end = std::max(end, jd);
                }
            for (const auto* points : {&set.Points, &set.SecondPoints})
                for (const auto& p : *points)
                    if (Usable(p)) {
                        time.AnyPoint = true;
                        start = std::min(start, p.UtcJulianDay);
                        end = std::max(end, p.UtcJulianDay);
                    }
        }
    if (!(start <= end)) start = end = 2451545.0;  // nothing at all: a day around J2000, axes only
    if (end - start < 1.0 / core::MinutesPerDay) {  // a single instant: one day around it
        start -= 0.5;
        end += 0.5;
    }
    time.Start = start;
    time.End = end;
    return time;
}

// One panel: its place, its logarithmic axis and which points of a set it
// draws.
struct Panel {
    double Top, Bottom;
    DecadeRange Decades;
    std::string Clip, Suffix;  // clip path id, "" or "-2" after the ids of its groups
    std::string AxisLabel;
    bool Second;
    double Y(double value) const
    {
        const double lg = value > 0.0 ? std::log10(value) : Decades.Lowest;
        const double t = (std::clamp<double>(lg, Decades.Lowest, Decades.Highest) - Decades.Lowest) /
                         (Decades.Highest - Decades.Lowest);
        return Bottom - t * (Bottom - Top);
    }
    const std::vector<ErrorPoint>& PointsOf(const PlotSet& set) const { return Second ? set.SecondPoints : set.Points; }
};

// The panels, top down: the first always, the second when asked for.
std::vector<Panel> PanelsOf(const std::vector<PlotGroup>& groups, const PlotPanels& panels, const PlotLayout& L)
{
    std::vector<Panel> drawn{{L.PlotTop, L.PlotBottom, ChooseDecades(groups), "plot-area", "", panels.AxisLabel, false}};
    if (panels.SecondPanel) {
        drawn.push_back({SecondPanelTop, SecondPanelBottom,
                         ChooseDecadesOf(
                             groups, [](const PlotSet& set) -> const std::vector<ErrorPoint>& { return set.SecondPoints; },
                             panels.SecondLowestDecade, panels.SecondHighestDecade),
                         "plot-area-2", "-2", panels.SecondAxisLabel, true});
    }
    return drawn;
}

// The document's head: the svg element, its title, the white ground, the
// group that moves the picture under a title of several lines (left open,
// when there is one) and each panel's clip path.
void OpenDocument(SvgWriter& w, const std::string& title, double extra, const PlotLayout& L,
                  const std::vector<Panel>& drawn)
{
    w.Open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                   {"width", Px(L.Width)},
                   {"height", Px(L.Height + extra)},
                   {"viewBox", "0 0 " + Px(L.Width) + " " + Px(L.Height + extra)},
                   {"font-family", FontFamily},
                   {"font-size", "14"},
                   {"fill", TextColour}});
    w.Text("title", {}, title);
    w.Empty("rect", {{"width", Px(L.Width)}, {"height", Px(L.Height + extra)}, {"fill", "#ffffff"}});
    if (extra > 0.0) w.Open("g", {{"transform", "translate(0 " + Px(extra) + ")"}});
    w.Open("defs", {});
    for (const Panel& panel : drawn) {
        w.Open("clipPath", {{"id", panel.Clip}});
        w.Empty("rect", {{"x", Px(L.PlotLeft)}, {"y", Px(panel.Top)}, {"width", Px(L.PlotRight - L.PlotLeft)},
                         {"height", Px(panel.Bottom - panel.Top)}});
        w.Close();
    }
    w.Close();
}

// Grid: decades and their multiples 2..9, and the time ticks.
void DrawGrid(SvgWriter& w, const Panel& panel, const PlotLayout& L, const TimeScale& time,
              const std::vector<TimeTick>& ticks)
{
    const DecadeRange& decades = panel.Decades;
    w.Open("g", {{"id", "grid" + panel.Suffix}, {"stroke-width", "1"}, {"shape-rendering", "crispEdges"}});
    const auto horizontal = [&](double y, const char* colour) {
        w.Empty("line", {{"x1", Px(L.PlotLeft)}, {"x2", Px(L.PlotRight)}, {"y1", Px(y)}, {"y2", Px(y)}, {"stroke", colour}});
    };
    for (int k = decades.Lowest; k < decades.Highest; ++k)
        for (int m = 2; m <= 9; ++m) horizontal(panel.Y(m * std::pow(10.0, k)), MinorGridColour);
    for (int k = decades.Lowest; k <= decades.Highest; ++k) horizontal(panel.Y(std::pow(10.0, k)), MajorGridColour);
    for (const auto& tick : ticks) {
        const double x = time.X(tick.UtcJulianDay);
        w.Empty("line", {{"x1", Px(x)}, {"x2", Px(x)}, {"y1", Px(panel.Top)}, {"y2", Px(panel.Bottom)}, {"stroke", MajorGridColour}});
    }
    w.Close();
}

// Window boundaries: short ticks in each group's colour down from the top
// edge where one of its windows ends and the next begins, a row for each of
// four groups.
void DrawWindowBoundaries(SvgWriter& w, const std::vector<PlotGroup>& groups, const PlotLayout& L,
                          const TimeScale& time)
{
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::vector<std::pair<double, double>> windows;
        for (const auto& set : groups[g].Sets)
            if (UsableDay(set.WindowStartUtcJulianDay) && UsableDay(set.WindowEndUtcJulianDay) &&
                set.WindowStartUtcJulianDay != 0.0)
                windows.emplace_back(set.WindowStartUtcJulianDay, set.WindowEndUtcJulianDay);
        std::sort(windows.begin(), windows.end());
        std::vector<double> marks;  // px
        for (std::size_t i = 1; i < windows.size(); ++i) {
            marks.push_back(time.X(windows[i].first));
            marks.push_back(time.X(windows[i - 1].second));  // the same place unless the windows leave a gap
        }
        std::sort(marks.begin(), marks.end());
        const double top = L.PlotTop + (g % BoundaryRows) * BoundaryRowHeight;
        w.Open("g", {{"class", "window-boundaries"}, {"stroke", GroupColour(g)}, {"stroke-width", "1.5"}});
        double last = -1e9;
        for (const double x : marks) {
            if (x - last < 0.5) continue;  // one mark per half pixel
            last = x;
            w.Empty("line", {{"x1", Px(x)}, {"x2", Px(x)}, {"y1", Px(top)}, {"y2", Px(top + BoundaryTickLength)}});
        }
        w.Close();
    }
}

// One set's line in a panel: its points with a usable day in time order,
// broken where an error is not finite, each run thinned (a lone point a dot
// of the line's width), with the set's name as its tooltip.
void DrawSetLine(SvgWriter& w, const PlotSet& set, std::size_t g, const Panel& panel, const TimeScale& time)
{
    std::vector<ErrorPoint> points;  // those with a usable day, in time order
    for (const auto& p : panel.PointsOf(set))
        if (UsableDay(p.UtcJulianDay)) points.push_back(p);
    std::stable_sort(points.begin(), points.end(),
                     [](const ErrorPoint& a, const ErrorPoint& b) { return a.UtcJulianDay < b.UtcJulianDay; });
    std::vector<std::vector<std::pair<double, double>>> runs(1);
    for (const auto& p : points) {
        if (!Usable(p)) {
            if (!runs.back().empty()) runs.emplace_back();
            continue;
        }
        runs.back().emplace_back(time.X(p.UtcJulianDay), panel.Y(p.ErrorDeg));
    }
    for (const auto& run : runs) {
        if (run.empty()) continue;
        std::string coordinates;
        for (const auto& [x, y] : Thin(run)) {
            if (!coordinates.empty()) coordinates += ' ';
            coordinates += Px(x) + "," + Px(y);
        }
        if (run.size() == 1) {  // a lone point: a dot of the line's width
            w.Open("circle", {{"cx", Px(run[0].first)}, {"cy", Px(run[0].second)}, {"r", "2"},
                              {"fill", GroupColour(g)}, {"stroke", "none"}});
        } else {
            w.Open("polyline", {{"class", "set"}, {"points", coordinates}});
        }
        w.Text("title", {}, set.Name);
        w.Close();
    }
}

// The lines, each group in its colour (and dashes after eight groups).
void DrawGroupLines(SvgWriter& w, const std::vector<PlotGroup>& groups, const Panel& panel, const TimeScale& time)
{
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::string dashes = GroupDashes(g);
        w.Open("g", {{"class", "group"},
                     {"stroke", GroupColour(g)},
                     {"stroke-width", "2"},
                     {"stroke-linejoin", "round"},
                     {"stroke-linecap", "round"},
                     {"stroke-dasharray", dashes.empty() ? "none" : dashes}});
        for (const auto& set : groups[g].Sets) DrawSetLine(w, set, g, panel, time);
        w.Close();
    }
}

// Frame, ticks and labels of the axes, the axes' names, "No data" when
// there is none, and the title's lines.
void DrawAxes(SvgWriter& w, const std::vector<Panel>& drawn, const PlotLayout& L, const TimeScale& time,
              const std::vector<TimeTick>& ticks, const std::vector<std::string>& titleLines, double extra)
{
    const double plotWidth = L.PlotRight - L.PlotLeft;
    for (const Panel& panel : drawn) {
        w.Empty("rect", {{"x", Px(L.PlotLeft)}, {"y", Px(panel.Top)}, {"width", Px(plotWidth)},
                         {"height", Px(panel.Bottom - panel.Top)}, {"fill", "none"}, {"stroke", "#444444"},
                         {"stroke-width", "1"}, {"shape-rendering", "crispEdges"}});
        w.Open("g", {{"id", "y-axis" + panel.Suffix}, {"font-size", "14"}, {"text-anchor", "end"}});
        for (int k = panel.Decades.Lowest; k <= panel.Decades.Highest; ++k)
            w.Text("text", {{"x", Px(L.PlotLeft - 8)}, {"y", Px(panel.Y(std::pow(10.0, k)) + 5)}}, DecadeLabel(k));
        // An axis of one or two decades would show little more than its ends:
        // 2 and 5 of each decade are labelled as well.
        if (panel.Decades.Highest - panel.Decades.Lowest < 3)
            for (int k = panel.Decades.Lowest; k < panel.Decades.Highest; ++k)
                for (const int m : {2, 5})
                    w.Text("text", {{"x", Px(L.PlotLeft - 8)}, {"y", Px(panel.Y(m * std::pow(10.0, k)) + 5)},
                                    {"fill", MutedTextColour}},
                           FormatNumber(m * std::pow(10.0, k), k < 0 ? -k : 0));
        w.Close();
    }
    const double timeAxisBottom = drawn.back().Bottom;
    w.Open("g", {{"id", "x-axis"}, {"font-size", "14"}, {"text-anchor", "middle"}});
    for (const auto& tick : ticks) {
        const double x = time.X(tick.UtcJulianDay);
        w.Empty("line", {{"x1", Px(x)}, {"x2", Px(x)}, {"y1", Px(timeAxisBottom)}, {"y2", Px(timeAxisBottom + 5)},
                         {"stroke", "#444444"}, {"shape-rendering", "crispEdges"}});
        w.Text("text", {{"x", Px(x)}, {"y", Px(timeAxisBottom + 22)}}, tick.Label);
        if (!tick.SecondLine.empty())
            w.Text("text", {{"x", Px(x)}, {"y", Px(timeAxisBottom + 40)}, {"fill", MutedTextColour}}, tick.SecondLine);
    }
    w.Close();
    w.Text("text", {{"x", Px((L.PlotLeft + L.PlotRight) / 2)}, {"y", Px(L.Height - 14)}, {"text-anchor", "middle"},
                    {"font-size", "15"}},
           "Time (UTC)");
    const double yMiddle = (L.PlotTop + L.PlotBottom) / 2;
    for (const Panel& panel : drawn)
        w.Text("text", {{"x", "0"}, {"y", "0"}, {"text-anchor", "middle"}, {"font-size", "15"},
                        {"transform", "translate(24 " + Px((panel.Top + panel.Bottom) / 2) + ") rotate(-90)"}},
               panel.AxisLabel);
    if (!time.AnyPoint)
        w.Text("text", {{"x", Px((L.PlotLeft + L.PlotRight) / 2)}, {"y", Px(yMiddle)}, {"text-anchor", "middle"},
                        {"fill", MutedTextColour}},
               "No data");
    for (std::size_t i = 0; i < titleLines.size(); ++i)
        w.Text("text", {{"x", Px(L.PlotLeft)}, {"y", Px(32.0 + TitleLineHeight * static_cast<double>(i) - extra)},
                        {"font-size", "18"}, {"font-weight", "bold"}},
               titleLines[i]);
}

// Legend, right of the plot area: as many groups as fit, then a count.
void DrawLegend(SvgWriter& w, const std::vector<PlotGroup>& groups, const PlotLayout& L)
{
    w.Open("g", {{"id", "legend"}});
    w.Text("text", {{"x", Px(L.LegendLeft)}, {"y", Px(L.PlotTop + 10)}, {"font-size", "13"}, {"font-weight", "bold"},
                    {"fill", MutedTextColour}},
           "Maximum error per set");
    const double entriesTop = L.PlotTop + LegendHeadHeight;
    const std::size_t room = static_cast<std::size_t>((L.Height - entriesTop) / LegendEntryHeight);
    const std::size_t shown = groups.size() <= room ? groups.size() : room - 1;
    for (std::size_t g = 0; g < shown; ++g) {
        const double top = entriesTop + g * LegendEntryHeight;
        const std::string dashes = GroupDashes(g);
        w.Open("g", {{"class", "legend-entry"}});
        w.Text("title", {}, groups[g].Label);
        w.Empty("line", {{"x1", Px(L.LegendLeft)}, {"x2", Px(L.LegendLeft + 26)}, {"y1", Px(top + 9)}, {"y2", Px(top + 9)},
                         {"stroke", GroupColour(g)}, {"stroke-width", "3"},
                         {"stroke-dasharray", dashes.empty() ? "none" : dashes}});
        w.Text("text", {{"x", Px(L.LegendLeft + 34)}, {"y", Px(top + 14)}, {"font-size", "14"}},
               ShortenMiddle(SanitizeText(groups[g].Label), LegendCharacters));
        const auto degrees = [](double value) {
            const std::string text = FormatDegrees(value);
            return std::isfinite(value) ? text + "\xC2\xB0"  /* degree sign, UTF-8 */ : text;
        };
        w.Text("text", {{"x", Px(L.LegendLeft + 34)}, {"y", Px(top + 32)}, {"font-size", "13"}, {"fill", MutedTextColour}},
               "median " + degrees(groups[g].MedianMaxErrorDeg) + ", worst " +
                   degrees(groups[g].WorstMaxErrorDeg));
        w.Close();
    }
    if (shown < groups.size())
        w.Text("text", {{"x", Px(L.LegendLeft + 34)}, {"y", Px(entriesTop + shown * LegendEntryHeight + 14)},
                        {"fill", MutedTextColour}},
               "and " + std::to_string(groups.size() - shown) + " more");
    w.Close();
}

}  // namespace

std::string ErrorPlotSvg(const std::vector<PlotGroup>& groups, const std::string& title, const PlotPanels& panels)
{
    PlotLayout L = ErrorPlotLayout();
    if (panels.SecondPanel) {
        L.Height = SecondPanelHeight;
        L.PlotBottom = FirstPanelBottom;
    }
    const TimeScale time = TimeScaleOf(groups, L);
    const std::vector<Panel> drawn = PanelsOf(groups, panels, L);

    SvgWriter w;
    // A title longer than a line wraps, never cut: each further line moves
    // the rest of the picture down and makes it taller by its height.
    const std::vector<std::string> titleLines = WrapWords(SanitizeText(title), TitleCharacters);
    const double extra = TitleLineHeight * static_cast<double>(titleLines.size() > 1 ? titleLines.size() - 1 : 0);
    OpenDocument(w, title, extra, L, drawn);

    const std::vector<TimeTick> ticks = ChooseTimeTicks(time.Start, time.End, MaxTimeTicks);
    for (const Panel& panel : drawn) {
        DrawGrid(w, panel, L, time, ticks);
        w.Open("g", {{"id", "data" + panel.Suffix}, {"clip-path", "url(#" + panel.Clip + ")"}, {"fill", "none"}});
        if (!panel.Second) DrawWindowBoundaries(w, groups, L, time);
        DrawGroupLines(w, groups, panel, time);
        w.Close();
    }
    DrawAxes(w, drawn, L, time, ticks, titleLines, extra);
    DrawLegend(w, groups, L);
    return w.Finish();
}

}  // namespace plot
