// The operator's picture of a check from a station (plot/StationPlot.h), and
// the titles that wrap: as a document, and as headless Chromium draws it.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plot/ErrorPlot.h"
#include "plot/StationPlot.h"
#include "plot/SvgWriter.h"
#include "tests/PngImage.h"
#include "tests/ProcessRunner.h"
#include "tests/Screenshot.h"

namespace {

constexpr double Gap = std::numeric_limits<double>::quiet_NaN();
constexpr double Pi = 3.14159265358979323846;
constexpr double FirstDay = 2461405.5;  // 2026-12-31 0h UTC
const std::string Degree = "\xC2\xB0";

// Three days of a Moon that rises and sets once a lunar day (1.035 days),
// every 10 minutes, and three daily sets whose errors are drawn while it is
// at or above 5 degrees.
plot::StationPicture ThreeDays(double frequencyMHz)
{
    plot::StationPicture picture;
    picture.Title = "The Moon from 52.2" + Degree + "N 0.1" + Degree + "E, 30 m";
    picture.Subtitle = "Shaded: the Moon below 5" + Degree + ". Sets: SGP4/SDP4 against ELP 2000-82B.";
    picture.MinElevationDeg = 5.0;
    picture.FrequencyMHz = frequencyMHz;
    plot::PlotGroup group;
    group.Label = "week.tle";
    group.MedianMaxErrorDeg = 0.0007;
    group.WorstMaxErrorDeg = 0.0009;
    for (int day = 0; day < 3; ++day) {
        plot::PlotSet set;
        set.Name = "MOON 2026-12-31 +1d";
        set.WindowStartUtcJulianDay = FirstDay + day;
        set.WindowEndUtcJulianDay = FirstDay + day + 1;
        for (int k = 0; k <= 144; ++k) {
            const double jd = FirstDay + day + k / 144.0;
            const double phase = 2.0 * Pi * (jd - FirstDay) / 1.035;
            plot::MoonTrackPoint point;
            point.UtcJulianDay = jd;
            point.ElevationDeg = 35.0 * std::sin(phase) - 10.0;
            point.AzimuthDeg = std::fmod(360.0 * (jd - FirstDay) / 1.035 + 90.0, 360.0);
            point.RangeRateMPerS = -250.0 * std::cos(phase);
            point.DopplerHz = frequencyMHz > 0.0 ? 2.0 * frequencyMHz * 1e6 * 250.0 * std::cos(phase) / 299792458.0 : 0.0;
            picture.Track.push_back(point);
            const bool up = point.ElevationDeg >= picture.MinElevationDeg;
            set.Points.push_back({jd, up ? 0.0006 + 0.0003 * std::sin(7.0 * phase) : Gap});
            set.SecondPoints.push_back({jd, up ? 0.3 + 0.25 * std::sin(5.0 * phase) : Gap});
        }
        group.Sets.push_back(set);
    }
    picture.Groups.push_back(group);
    return picture;
}

pugi::xml_document Parse(const std::string& svg)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(svg.data(), svg.size());
    EXPECT_TRUE(result) << result.description() << " at byte " << result.offset;
    return document;
}

// Every text the picture shows, in document order.
std::vector<std::string> Texts(const pugi::xml_document& document)
{
    std::vector<std::string> texts;
    for (const pugi::xpath_node& node : document.select_nodes("//text")) texts.push_back(node.node().child_value());
    return texts;
}

// The title as its lines (18 px) show it, joined by blanks.
std::string TitleShown(const pugi::xml_document& document)
{
    std::string shown;
    for (const pugi::xpath_node& node : document.select_nodes("//text[@font-size='18']"))
        shown += (shown.empty() ? "" : " ") + std::string(node.node().child_value());
    return shown;
}

// The panels' frames: their top and bottom, top down.
std::vector<std::pair<double, double>> Frames(const pugi::xml_document& document)
{
    std::vector<std::pair<double, double>> frames;
    for (const pugi::xpath_node& node : document.select_nodes("//rect[@stroke='#444444']")) {
        const double top = node.node().attribute("y").as_double();
        frames.emplace_back(top, top + node.node().attribute("height").as_double());
    }
    return frames;
}

TEST(WrapWords, BreaksAtBlanksAndKeepsEveryWordWhole)
{
    const struct {
        std::string Text;
        std::size_t Width;
        std::vector<std::string> Lines;
    } cases[] = {
        {"ab cd ef", 5, {"ab cd", "ef"}},
        {"ab cd ef", 8, {"ab cd ef"}},
        {"", 5, {}},
        {"   ", 5, {}},
        {"abcdefgh ij", 5, {"abcdefgh", "ij"}},  // too long for a line: alone and whole
        {"a  b", 3, {"a b"}},
        {"\xC2\xB0\xC2\xB0 \xC2\xB0\xC2\xB0", 2, {"\xC2\xB0\xC2\xB0", "\xC2\xB0\xC2\xB0"}},  // characters, not bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.Text + "' in " + std::to_string(c.Width));
        EXPECT_EQ(plot::WrapWords(c.Text, c.Width), c.Lines);
    }
}

// A title too long for one line wraps, whole; the picture grows by the
// lines it adds, and nothing is cut with an ellipsis.
TEST(TitleWrapping, LongTitlesWrapAndAreNeverCut)
{
    std::string title = "Error from 52.2" + Degree + "N 0.1" + Degree + "E, 30 m, Moon above 5" + Degree +
                        ", 10368 MHz, 2026 Dec 31 to 2027 Jan 7 UTC, SGP4/SDP4 against ELP 2000-82B";
    for (int k = 0; k < 3; ++k) title += ", and a further phrase " + std::to_string(k);
    const std::string ellipsis = "\xE2\x80\xA6";
    // The error picture.
    const std::string errors = plot::ErrorPlotSvg({}, title);
    const pugi::xml_document a = Parse(errors);
    EXPECT_EQ(TitleShown(a), title);
    EXPECT_EQ(errors.find(ellipsis), std::string::npos);
    EXPECT_GT(a.child("svg").attribute("height").as_double(), 500.0);
    // The station's picture.
    plot::StationPicture picture = ThreeDays(10368.0);
    picture.Title = title;
    const std::string station = plot::StationPlotSvg(picture);
    EXPECT_EQ(station.find(ellipsis), std::string::npos);
    const pugi::xml_document b = Parse(station);
    EXPECT_EQ(TitleShown(b), title + ", 2026 Dec 31 to 2027 Jan 3 UTC");  // the period of the windows follows
}

// The panels follow each other down to the time axis: the picture is as tall
// as they are, and each log axis is labelled at every decade (and at 2 and 5
// when it spans fewer than three).
TEST(StationPicture, PanelsFillTheCanvasAndLogAxesAreLabelled)
{
    for (const double frequency : {0.0, 10368.0}) {
        SCOPED_TRACE(frequency);
        const std::string svg = plot::StationPlotSvg(ThreeDays(frequency));
        const pugi::xml_document document = Parse(svg);
        const std::vector<std::pair<double, double>> frames = Frames(document);
        ASSERT_EQ(frames.size(), frequency > 0.0 ? 4u : 3u);
        for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_LT(frames[i].first - frames[i - 1].second, 50.0);
        const double height = document.child("svg").attribute("height").as_double();
        EXPECT_NEAR(height, frames.back().second + 78.0, 1e-9);
        const std::vector<std::string> texts = Texts(document);
        const auto has = [&texts](const std::string& text) {
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        };
        // The pointing error spans 0.0001 to 0.001 deg: one decade, labelled at 2 and 5 too.
        for (const char* label : {"0.0001", "0.0002", "0.0005", "0.001"}) EXPECT_TRUE(has(label)) << label;
        if (frequency > 0.0) {
            for (const char* label : {"0.01", "0.1", "1"}) EXPECT_TRUE(has(label)) << label;
            EXPECT_TRUE(has("Echo Doppler to set at 10368 MHz (kHz; positive: the echo comes back higher)"));
            EXPECT_TRUE(has("Error of the sets: echo Doppler (Hz, log)"));
        } else {
            EXPECT_TRUE(has("Range rate of the Moon (m/s; negative: approaching)"));
        }
        for (const char* label : {"N 0\xC2\xB0", "E 90\xC2\xB0", "S 180\xC2\xB0", "W 270\xC2\xB0"})
            EXPECT_TRUE(has(label)) << label;
        // One shaded span for each time the Moon is below 5 degrees.
        const plot::StationPicture picture = ThreeDays(frequency);
        std::size_t runs = 0;
        for (std::size_t i = 0; i < picture.Track.size(); ++i)
            if (picture.Track[i].ElevationDeg < 5.0 && (i == 0 || picture.Track[i - 1].ElevationDeg >= 5.0)) ++runs;
        const pugi::xpath_node_set shaded = document.select_nodes("//g[@class='below-minimum'][1]/rect");
        EXPECT_EQ(shaded.size(), runs);
    }
}

// The error picture's log axis: every decade labelled, and 2 and 5 of each
// when it spans fewer than three decades.
TEST(ErrorPicture, NarrowLogAxesAreLabelledAt2And5)
{
    const struct {
        double Smallest, Largest;
        std::vector<std::string> Labels;
    } cases[] = {
        {0.0002, 0.0008, {"0.0001", "0.001", "0.0002", "0.0005"}},
        {0.02, 0.3, {"0.01", "0.1", "1", "0.02", "0.05", "0.2", "0.5"}},
        {0.0002, 3.0, {"0.0001", "0.001", "0.01", "0.1", "1", "10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Labels.front());
        plot::PlotGroup group;
        plot::PlotSet set;
        set.Points = {{FirstDay, c.Smallest}, {FirstDay + 1, c.Largest}};
        group.Sets.push_back(set);
        const pugi::xml_document document = Parse(plot::ErrorPlotSvg({group}, "Pointing error"));
        std::vector<std::string> labels;
        for (const pugi::xpath_node& node : document.select_nodes("//g[@id='y-axis']/text"))
            labels.push_back(node.node().child_value());
        EXPECT_EQ(labels, c.Labels);
    }
}

TEST(StationPicture, NoTrackGivesAxesSayingSo)
{
    plot::StationPicture picture;
    picture.Title = "The Moon from 0" + Degree + "N 0" + Degree + "E";
    const std::string svg = plot::StationPlotSvg(picture);
    const pugi::xml_document document = Parse(svg);
    const std::vector<std::string> texts = Texts(document);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "No data"), texts.end());
    EXPECT_EQ(Frames(document).size(), 3u);
}

// As a browser draws it, at the size it opens at: every panel shows its
// lines in their colours, the shading marks the Moon below the minimum, and
// no band of the canvas is left blank.
class StationPictureRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FileExists(ChromiumExecutable)) << ChromiumExecutable << " is missing: run scripts/install-deps";
    }
    TemporaryDirectory Dir;
};

TEST_F(StationPictureRender, EveryPanelShowsItsLinesAndTheShading)
{
    const std::string svg = plot::StationPlotSvg(ThreeDays(10368.0));
    const pugi::xml_document document = Parse(svg);
    const int width = 1200, height = static_cast<int>(document.child("svg").attribute("height").as_double());
    WriteFile(Dir.File("station.svg"), svg);
    const PngImage image = RenderSvg(Dir, Dir.File("station.svg"), width, height);
    ASSERT_EQ(image.Width, width);
    ASSERT_EQ(image.Height, height);
    const std::vector<std::pair<double, double>> frames = Frames(document);
    ASSERT_EQ(frames.size(), 4u);
    const RgbPixel black{0, 0, 0}, shade = ParseHexColour("#e4e4e4");
    const RgbPixel azimuth = ParseHexColour("#D55E00"), doppler = ParseHexColour("#CC79A7");
    const RgbPixel errors = ParseHexColour(plot::GroupColour(0));
    const auto inPanel = [&](std::size_t panel, const RgbPixel& colour) {
        return CountPixels(image, colour, ColourTolerance, 92, static_cast<int>(frames[panel].first) + 2, 856,
                           static_cast<int>(frames[panel].second) - 2);
    };
    EXPECT_GT(inPanel(0, black), 800) << "elevation";
    EXPECT_GT(inPanel(0, azimuth), 300) << "azimuth";
    EXPECT_GT(inPanel(1, doppler), 800) << "Doppler";
    EXPECT_GT(inPanel(2, errors), 300) << "pointing error";
    EXPECT_GT(inPanel(3, errors), 300) << "Doppler error";
    for (std::size_t panel = 0; panel < frames.size(); ++panel) EXPECT_GT(inPanel(panel, shade), 20000) << panel;
    // No empty canvas: every band of 80 rows holds drawing or text.
    const RgbPixel white{255, 255, 255};
    for (int top = 0; top + 80 <= height; top += 80) {
        SCOPED_TRACE(top);
        EXPECT_LT(CountPixels(image, white, 8, 0, top, width, top + 80), width * 80 * 97 / 100);
    }
    // The legend's longest line ends inside the picture.
    EXPECT_EQ(CountPixels(image, white, 8, width - 6, 0, width, height), 6 * height);
}

}  // namespace
