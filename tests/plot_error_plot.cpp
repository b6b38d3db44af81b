/*
 * Renders sample groups to an SVG string, parses it back with pugixml and checks elements,
 * coordinates and texts instead of comparing whole pictures. The path is mostly the same:
 * PlotGroup data goes through ErrorPlotSvg to Parse, then XPath queries, Texts and PolylinePoints
 * pull out what a reader would see. The element classes and ids in the queries, such as "group"
 * and "y-axis-2", are therefore a contract with the plot code. Decades, titles, colours and number
 * formats are also tested by direct calls. One test changes the global locale and puts it back,
 * since that state is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "plot/ErrorPlot.h"
#include "tests/PlotSampleData.h"
#include "plot/SvgWriter.h"

using plot::ErrorPlotSvg;
using plot::PlotGroup;

namespace {

const std::string Title = "Pointing error, 2026 Jan 1 to 2027 Jan 1 UTC, SDP4";  // as ErrorPlotTitle writes it

// A parse error is recorded but does not stop the test, as ASSERT cannot be used in a function
// that returns a value. Nodes taken from the result are handles into it, so callers keep the
// document in a variable while they use them.
pugi::xml_document Parse(const std::string& svg)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(svg.data(), svg.size());
    EXPECT_TRUE(result) << result.description() << " at byte " << result.offset;
    return document;
}

// Reads pairs written as "x,y x,y" and stops at the first one that does not parse. A missing
// attribute reads as an empty string and gives no points.
std::vector<std::pair<double, double>> PolylinePoints(const pugi::xml_node& polyline)
{
    std::vector<std::pair<double, double>> points;
    std::istringstream in(polyline.attribute("points").value());
    // A new stream takes the global locale; the classic one makes sure that the point is read as
    // the decimal sign.
    in.imbue(std::locale::classic());
    double x, y;
    char comma;
    while (in >> x >> comma >> y) points.emplace_back(x, y);
    return points;
}

// All text of <text> elements, in document order.
std::vector<std::string> Texts(const pugi::xml_document& document)
{
    std::vector<std::string> texts;
    // child_value gives only the text directly inside the element, not text in nested elements.
    for (const auto& node : document.select_nodes("//text")) texts.push_back(node.node().child_value());
    return texts;
}

// Compares whole strings, so the axis label "1" is not found in "10" or "100".
bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Checks the ordinary picture from end to end: size, one polyline per set inside the plot area,
// marks between windows, legend, titles and axis labels.
TEST(ErrorPlot, ThreeFilesOverAYearMakeOneLinePerSetInTheirColours)
{
    const auto groups = plot_samples::YearOfThreeFiles();
    const std::string svg = ErrorPlotSvg(groups, Title);
    const auto document = Parse(svg);
    const pugi::xml_node root = document.child("svg");
    ASSERT_TRUE(root);
    EXPECT_STREQ(root.attribute("width").value(), "1200");
    EXPECT_STREQ(root.attribute("height").value(), "500");
    EXPECT_STREQ(root.attribute("viewBox").value(), "0 0 1200 500");

    const plot::PlotLayout L = plot::ErrorPlotLayout();
    const auto lineGroups = document.select_nodes("//g[@class='group']");
    // Element g is matched with groups[g] below, so the counts must agree before anything is
    // indexed; the same holds for the boundary groups.
    ASSERT_EQ(lineGroups.size(), groups.size());
    const auto boundaryGroups = document.select_nodes("//g[@class='window-boundaries']");
    ASSERT_EQ(boundaryGroups.size(), groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        SCOPED_TRACE(groups[g].Label);
        const pugi::xml_node group = lineGroups[g].node();
        EXPECT_EQ(group.attribute("stroke").value(), plot::GroupColour(g));
        std::size_t lines = 0;
        for (const auto& polyline : group.children("polyline")) {
            // The running count pairs a polyline with its set. This works because the sample lines
            // have no breaks; a broken line would give two polylines for one set and shift the
            // pairing.
            EXPECT_EQ(std::string(polyline.child_value("title")), groups[g].Sets[lines].Name);
            for (const auto& [x, y] : PolylinePoints(polyline)) {
                // The margin of 0.01 allows for the rounding of coordinates when they are written
                // as text.
                EXPECT_GE(x, L.PlotLeft - 0.01);
                EXPECT_LE(x, L.PlotRight + 0.01);
                EXPECT_GE(y, L.PlotTop - 0.01);
                EXPECT_LE(y, L.PlotBottom + 0.01);
            }
            ++lines;
        }
        EXPECT_EQ(lines, groups[g].Sets.size());
        // One mark between each two back-to-back windows.
        const pugi::xml_node marks = boundaryGroups[g].node();
        EXPECT_EQ(marks.attribute("stroke").value(), plot::GroupColour(g));
        // The outer ends get no mark, so n windows have n - 1 of them: three windows would have
        // two.
        EXPECT_EQ(static_cast<std::size_t>(std::distance(marks.children("line").begin(), marks.children("line").end())),
                  groups[g].Sets.size() - 1);
    }

    const auto texts = Texts(document);
    EXPECT_TRUE(Contains(texts, Title));
    EXPECT_TRUE(Contains(texts, "Time (UTC)"));
    EXPECT_TRUE(Contains(texts, "Pointing error (deg, log scale)"));
    for (const auto& group : groups) {
        SCOPED_TRACE(group.Label);
        EXPECT_TRUE(Contains(texts, group.Label));
        // The two escaped bytes are the degree sign in UTF-8.
        EXPECT_TRUE(Contains(texts, "median " + plot::FormatDegrees(group.MedianMaxErrorDeg) + "\xC2\xB0, worst " +
                                        plot::FormatDegrees(group.WorstMaxErrorDeg) + "\xC2\xB0"));
    }
    // Errors from 0.0007 to 19.5 deg: decades 0.0001 to 100, months on the time axis.
    for (const char* label : {"0.0001", "0.001", "0.01", "0.1", "1", "10", "100", "Jan", "Jun", "Dec", "2026", "2027"}) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(Contains(texts, label));
    }
    // The axis must not run a decade further than the data needs, at either end.
    EXPECT_FALSE(Contains(texts, "0.00001"));
    EXPECT_FALSE(Contains(texts, "1000"));
}

// The strings hold characters that would end a text element, a CDATA section, a title or an
// attribute if they were written raw. They must come back from the parser as plain text, without
// creating elements of their own.
TEST(ErrorPlot, HostileNamesComeOutAsTextAndNeverAsMarkup)
{
    const std::string label = "a<b & \"c\" 'd' </text><script>alert(1)</script>";
    const std::string setName = "]]></title></polyline><image href=\"x\"/>";
    const std::string title = "<!-- period --> & \x01 \xFF propagator";
    const std::string shortLabel = "<&\"'> moon.tle";  // short enough to be shown whole
    auto groups = plot_samples::YearOfThreeFiles();
    groups.resize(2);
    groups[0].Label = label;
    groups[0].Sets[0].Name = setName;
    groups[1].Label = shortLabel;
    const std::string svg = ErrorPlotSvg(groups, title);
    // Checks the raw bytes before parsing: the line feed is the only control character allowed.
    // The cast matters where char is signed, since UTF-8 bytes from 0x80 up would be negative and
    // fail the comparison.
    for (const char c : svg) ASSERT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);

    const auto document = Parse(svg);
    EXPECT_TRUE(document.select_nodes("//script").empty());
    EXPECT_TRUE(document.select_nodes("//image").empty());
    // The label is 46 characters: the legend shows its start and end, its tooltip all of it.
    const std::string shown = plot::ShortenMiddle(label, 38);
    // Makes sure that the label really is too long for the legend; otherwise the checks of the
    // shortened text and the full tooltip would prove nothing.
    ASSERT_NE(shown, label);
    const auto texts = Texts(document);
    EXPECT_TRUE(Contains(texts, shown));
    EXPECT_TRUE(Contains(texts, shortLabel));
    // select_node returns the first match, which belongs to groups[0], the group with the long
    // label. The next line relies on the same for its first set.
    EXPECT_EQ(std::string(document.select_node("//g[@class='legend-entry']/title").node().child_value()), label);
    EXPECT_EQ(std::string(document.select_node("//polyline/title").node().child_value()), setName);
    // Forbidden characters become U+FFFD, the rest stays as written.
    const std::string cleanTitle = "<!-- period --> & \xEF\xBF\xBD \xEF\xBF\xBD propagator";
    EXPECT_TRUE(Contains(texts, cleanTitle));
    // The picture's own title element gets the same replacement as the visible heading.
    EXPECT_EQ(std::string(document.child("svg").child_value("title")), cleanTitle);
}

// The range runs from the power of ten at or below the smallest usable error to the one at or
// above the largest. For 0.0003 and 12 the logarithms are about -3.5 and 1.08, which gives -4 and
// 2. The exponents are held within -6 and 3, and without any positive finite error the range is -4
// to 1.
TEST(ErrorPlot, DecadesFollowTheDataWithinTheirLimits)
{
    const double day = 2461041.5;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::vector<double> errors;
        int lowest, highest;
    } cases[] = {
        {"typical", {0.0003, 12.0}, -4, 2},
        {"exact powers of ten stay on their decade", {0.001, 10.0}, -3, 1},
        {"one value gives one decade", {0.05}, -2, -1},
        {"zero and negative are left out", {0.0, -1.0, 0.2, 3.0}, -1, 1},
        {"tiny clamps to the bottom", {1e-12, 0.5}, -6, 0},
        {"huge clamps to the top", {0.1, 1e9}, -1, 3},
        {"no positive error", {0.0, -2.0}, -4, 1},
        {"non-finite are left out", {nan, inf, -inf, 0.02}, -2, -1},
        {"nothing", {}, -4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlotGroup group;
        group.Sets.resize(1);
        // The days are all finite, so only the error values decide which points count.
        for (std::size_t i = 0; i < c.errors.size(); ++i) group.Sets[0].Points.push_back({day + i * 0.01, c.errors[i]});
        const plot::DecadeRange range = plot::ChooseDecades({group});
        EXPECT_EQ(range.Lowest, c.lowest);
        EXPECT_EQ(range.Highest, c.highest);
    }
}

// An error of zero or below has no logarithm but is still a valid result, so it is drawn on the
// bottom edge. A NaN error is a gap in the line, while a point with a NaN day is dropped and its
// neighbours stay joined.
TEST(ErrorPlot, ZeroAndTinyErrorsLieOnTheBottomEdgeAndBadPointsBreakTheLine)
{
    const double day = 2461041.5, nan = std::numeric_limits<double>::quiet_NaN();
    PlotGroup group;
    group.Label = "edge cases";
    group.Sets.push_back({"set", day, day + 1.0,
                          {{day, 0.01}, {day + 0.1, 0.0}, {day + 0.2, -5.0}, {day + 0.3, 1e-15}, {day + 0.4, nan},
                           {day + 0.5, 0.1}, {nan, 0.1}, {day + 0.7, 1.0}, {day + 0.8, 0.02}},
                          {}});
    const std::string svg = ErrorPlotSvg({group}, "edge cases");
    const auto document = Parse(svg);
    const plot::PlotLayout L = plot::ErrorPlotLayout();
    const auto polylines = document.select_nodes("//g[@class='group']/polyline");
    ASSERT_EQ(polylines.size(), 2u);  // the NaN error breaks the line; the NaN day is left out
    const auto first = PolylinePoints(polylines[0].node());
    const auto second = PolylinePoints(polylines[1].node());
    // The nine points split into 0.01, 0, -5 and 1e-15 before the gap and 0.1, 1.0 and 0.02 after
    // it; the two NaN points are in neither line.
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 3u);
    // 1e-15 clamps the axis to 1e-6 deg; the largest error, 1, is its top.
    const double height = L.PlotBottom - L.PlotTop;
    // The axis spans six decades, from -6 to 0. The logarithm of 0.01 is -2, four decades above
    // the bottom, and y falls as the error grows, hence the subtraction of 4/6 of the height.
    const double yOf[] = {L.PlotBottom - 4.0 / 6.0 * height, L.PlotBottom, L.PlotBottom, L.PlotBottom};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(first[i].second, yOf[i], 0.006) << i;  // 0.01, 0, -5, 1e-15
    EXPECT_NEAR(second[1].second, L.PlotTop, 0.006);                                      // 1.0
    EXPECT_NEAR(second[0].first, L.PlotLeft + 0.5 * (L.PlotRight - L.PlotLeft), 0.006);   // day + 0.5 of one day
}

// The output must depend on the input alone. A stream that followed the global locale would write
// 0.5 as "0,5" and 1200 as "1.200", which breaks SVG coordinates.
TEST(ErrorPlot, SameInputSameBytesWhateverTheLocale)
{
    const auto groups = plot_samples::YearOfThreeFiles();
    const std::string reference = ErrorPlotSvg(groups, Title);
    EXPECT_EQ(ErrorPlotSvg(groups, Title), reference);

    // A global C++ locale that writes a decimal comma and groups thousands.
    struct CommaPunctuation : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        // The string holds group sizes as character values, so "\3" means groups of three digits.
        std::string do_grouping() const override { return "\3"; }
    };
    // The new locale takes ownership of the facet and deletes it with its last copy, so there is
    // no delete here. The call returns the locale that was in force.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunctuation));
    const std::string underComma = ErrorPlotSvg(groups, Title);
    // Restored before the comparison, so that the test's own messages and later tests run under
    // the former locale.
    std::locale::global(previous);
    EXPECT_EQ(underComma, reference);
}

// Thinning must bound the size of the file without leaving the line too coarse for the width of
// the plot.
TEST(ErrorPlot, ManyPointsAreThinnedToWhatThePixelsShow)
{
    const double day = 2461041.5;
    PlotGroup group;
    group.Label = "dense";
    group.Sets.push_back({"one minute for 100 days", day, day + 100.0, {}, {}});
    // Both ends are included, giving 144001 points, 1440 a day. The error swings between 0.005 and
    // 0.025 and stays positive, so the line has no break and the single polyline read below holds
    // all of it.
    for (int k = 0; k <= 144000; ++k)
        group.Sets[0].Points.push_back({day + k / 1440.0, 0.01 * (1.5 + std::sin(k * 0.01))});
    const auto document = Parse(ErrorPlotSvg({group}, "dense"));
    const auto polyline = document.select_node("//polyline").node();
    const plot::PlotLayout L = plot::ErrorPlotLayout();
    const auto points = PolylinePoints(polyline);
    // At most four points per pixel column, however many came in.
    EXPECT_LE(points.size(), 4 * static_cast<std::size_t>(L.PlotRight - L.PlotLeft + 1));
    // At least about one point per column, so that thinning does not cut away visible detail.
    EXPECT_GE(points.size(), static_cast<std::size_t>(L.PlotRight - L.PlotLeft));
}

// Having no groups and having a group without sets are different inputs, but both must give a
// valid picture with a notice and no lines.
TEST(ErrorPlot, NoDataGivesEmptyAxesThatSaySo)
{
    for (const auto& groups : {std::vector<PlotGroup>{}, std::vector<PlotGroup>{PlotGroup{"empty.tle", 0.0, 0.0, {}}}}) {
        SCOPED_TRACE(groups.size());
        const auto document = Parse(ErrorPlotSvg(groups, "nothing"));
        const auto texts = Texts(document);
        EXPECT_TRUE(Contains(texts, "No data"));
        EXPECT_TRUE(document.select_nodes("//polyline").empty());
    }
}

// The legend has room for nine rows. Up to nine groups are all named; beyond that the last row
// becomes the count, so 12 groups give eight names and "and 4 more".
TEST(ErrorPlot, TheLegendNamesWhatFitsAndCountsTheRest)
{
    const auto windows = plot_samples::MonthlyWindows(2026, 1, 2);
    // One group, exactly full, and overflowing.
    for (const std::size_t count : {1u, 9u, 12u}) {
        SCOPED_TRACE(count);
        std::vector<PlotGroup> groups;
        for (std::size_t g = 0; g < count; ++g)
            groups.push_back(plot_samples::SampleGroup("file-" + std::to_string(g), windows, 0.01, 0.1, 360.0));
        const auto document = Parse(ErrorPlotSvg(groups, "legend"));
        const std::size_t named = count <= 9 ? count : 8;
        EXPECT_EQ(document.select_nodes("//g[@class='legend-entry']").size(), named);
        // Checks both directions: for 1 and 9 groups the text would be "and 0 more", which must
        // not appear.
        EXPECT_EQ(Contains(Texts(document), "and " + std::to_string(count - named) + " more"), count > 9);
        EXPECT_EQ(document.select_nodes("//g[@class='group']").size(), count);  // every group is drawn
    }
}

TEST(ErrorPlot, TitleNamesThePeriodAndThePropagator)
{
    const double jan1 = plot::JulianDayFromCivil({2026, 1, 1, 0, 0});
    EXPECT_EQ(plot::ErrorPlotTitle(jan1, plot::JulianDayFromCivil({2027, 1, 1, 0, 0}), "SDP4"),
              "Pointing error, 2026 Jan 1 to 2027 Jan 1 UTC, SDP4");
    // Clock times appear when the ends are not at midnight: a quarter of a day is 06:00, and 1 +
    // 13.5/24 days later is 13:30 on the next day.
    EXPECT_EQ(plot::ErrorPlotTitle(jan1 + 0.25, jan1 + 1.0 + 13.5 / 24.0, "SGP4"),
              "Pointing error, 2026 Jan 1 06:00 to 2026 Jan 2 13:30 UTC, SGP4");
}

TEST(ErrorPlot, ColoursAndDegrees)
{
    EXPECT_EQ(plot::GroupColour(0), "#0072B2");
    // The eight colours repeat from index 8, so groups 0 and 8 share one. The dashes, absent up to
    // index 7 and present at 8, tell such groups apart.
    EXPECT_EQ(plot::GroupColour(8), "#0072B2");
    EXPECT_EQ(plot::GroupColour(9), "#D55E00");
    EXPECT_EQ(plot::GroupDashes(7), "");
    EXPECT_NE(plot::GroupDashes(8), "");
    // Three significant digits without padding zeros: 12.345 gives "12.3", 179.9 rounds up to
    // "180", and 0.0001 stays in plain decimals. NaN becomes a readable "n/a".
    const struct {
        double degrees;
        const char* text;
    } cases[] = {{0.0123456, "0.0123"}, {1.2345, "1.23"}, {12.345, "12.3"}, {0.0001, "0.0001"}, {0.0, "0"},
                 {179.9, "180"},        {std::numeric_limits<double>::quiet_NaN(), "n/a"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plot::FormatDegrees(c.degrees), c.text);
    }
}

}  // namespace

namespace {

// The polylines of one panel's data group, as point lists.
std::vector<std::vector<std::pair<double, double>>> PanelLines(const pugi::xml_document& document, const char* id)
{
    std::vector<std::vector<std::pair<double, double>>> lines;
    // The slash before the inner group admits direct children of the panel only, so lines of the
    // other panel cannot slip in. The id is pasted into the query and must not contain a single
    // quote.
    for (const auto& node : document.select_nodes((std::string("//g[@id='") + id + "']/g[@class='group']/polyline").c_str()))
        lines.push_back(PolylinePoints(node.node()));
    return lines;
}

}  // namespace

// A second panel (the Doppler error of the sets, Hz) under the first,
// sharing its time axis; without one the picture is the one-panel picture,
// whatever a set's second values are.
TEST(ErrorPlot, ASecondPanelShowsAnotherQuantityUnderTheFirst)
{
    auto groups = plot_samples::YearOfThreeFiles();
    const std::string plain = ErrorPlotSvg(groups, Title);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto& group : groups)
        for (auto& set : group.Sets) {
            // The same instants with a thousand times the error, which moves the values up by
            // exactly three decades on a log axis.
            for (const auto& p : set.Points) set.SecondPoints.push_back({p.UtcJulianDay, p.ErrorDeg * 1000.0});
            // The middle point is chosen so that a piece of line remains on both sides of the gap.
            set.SecondPoints[set.SecondPoints.size() / 2].ErrorDeg = nan;  // breaks this set's second line
        }
    // The sets now carry second values, but without a request for the panel not a byte may change.
    // Default PlotPanels must mean the same as passing none.
    EXPECT_EQ(ErrorPlotSvg(groups, Title), plain);
    EXPECT_EQ(ErrorPlotSvg(groups, Title, plot::PlotPanels{}), plain);

    plot::PlotPanels panels;
    panels.AxisLabel = "Topocentric error (deg, log scale)";
    panels.SecondPanel = true;
    panels.SecondAxisLabel = "Doppler error (Hz, log)";
    const auto document = Parse(ErrorPlotSvg(groups, Title, panels));
    const pugi::xml_node root = document.child("svg");
    // The second panel adds 200 to the height of 500; the width stays the same.
    EXPECT_STREQ(root.attribute("height").value(), "700");
    EXPECT_STREQ(root.attribute("viewBox").value(), "0 0 1200 700");
    const std::vector<std::string> texts = Texts(document);
    EXPECT_TRUE(Contains(texts, "Topocentric error (deg, log scale)"));
    EXPECT_TRUE(Contains(texts, "Doppler error (Hz, log)"));
    EXPECT_FALSE(Contains(texts, "Pointing error (deg, log scale)"));

    // Each panel keeps to its own band; the second has a line more per set
    // (the break) and its own decades, a thousand times the first's.
    std::size_t sets = 0;
    for (const auto& group : groups) sets += group.Sets.size();
    const auto first = PanelLines(document, "data"), second = PanelLines(document, "data-2");
    EXPECT_EQ(first.size(), sets);
    EXPECT_EQ(second.size(), 2 * sets);
    // Each entry holds a panel's lines with the top and bottom of its band, leaving a gap from 380
    // to 410 between the two. Pointers avoid copying the point lists.
    for (const auto& [lines, top, bottom] : {std::tuple{&first, 52.0, 380.0}, std::tuple{&second, 410.0, 614.0}})
        for (const auto& line : *lines)
            for (const auto& [x, y] : line) {
                EXPECT_GE(y, top - 0.01);
                EXPECT_LE(y, bottom + 0.01);
            }
    std::vector<std::string> firstDecades, secondDecades;
    for (const auto& node : document.select_nodes("//g[@id='y-axis']/text")) firstDecades.push_back(node.node().child_value());
    for (const auto& node : document.select_nodes("//g[@id='y-axis-2']/text"))
        secondDecades.push_back(node.node().child_value());
    // A factor of 1000 shifts the decades but does not change their number.
    ASSERT_EQ(firstDecades.size(), secondDecades.size());
    // Labels are written from the lowest decade up: 0.0001 times 1000 is 0.1, and the top of 100
    // becomes 100000.
    EXPECT_EQ(firstDecades.front(), "0.0001");
    EXPECT_EQ(secondDecades.front(), "0.1");
    EXPECT_EQ(secondDecades.back(), "100000");
    // The time labels hang under the second panel.
    for (const auto& node : document.select_nodes("//g[@id='x-axis']/text"))
        EXPECT_GT(node.node().attribute("y").as_double(), 614.0);
}
