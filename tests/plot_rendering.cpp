#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plot/ErrorPlot.h"
#include "tests/PlotSampleData.h"
#include "tests/PngImage.h"
#include "tests/ProcessRunner.h"
#include "tests/Screenshot.h"

// The picture as a browser draws it: headless Chromium renders the SVG to a
// 1200 x 500 PNG screenshot, which is decoded here and its pixels counted.

namespace {

// Renders svg, written to dir under name, to a screenshot.
PngImage Render(const TemporaryDirectory& dir, const std::string& name, const std::string& svg)
{
    const std::string svgPath = dir.File(name + ".svg");
    WriteFile(svgPath, svg);
    return RenderSvg(dir, svgPath);
}

int Count(const PngImage& image, const RgbPixel& colour, int tolerance, int x0, int y0, int x1, int y1)
{
    return CountPixels(image, colour, tolerance, x0, y0, x1, y1);
}

const RgbPixel White{255, 255, 255};

class Rendering : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Missing, the browser is a fault of the set-up (scripts/install-deps), never a reason to skip.
        ASSERT_TRUE(FileExists(ChromiumExecutable)) << ChromiumExecutable << " is missing: run scripts/install-deps";
    }
    TemporaryDirectory Dir;
};

TEST_F(Rendering, ScreenshotsShowTheDocumentPixelForPixel)
{
    // Two rectangles, one in the bottom right corner: the whole 1200 x 500
    // document is captured at scale 1, and the PNG reader gets the pixels right.
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"500\" viewBox=\"0 0 1200 500\">"
        "<rect width=\"1200\" height=\"500\" fill=\"#ffffff\"/>"
        "<rect x=\"100\" y=\"100\" width=\"200\" height=\"100\" fill=\"#0072B2\"/>"
        "<rect x=\"1100\" y=\"400\" width=\"100\" height=\"100\" fill=\"#D55E00\"/></svg>";
    const PngImage image = Render(Dir, "calibration", svg);
    ASSERT_EQ(image.Width, 1200);
    ASSERT_EQ(image.Height, 500);
    const RgbPixel blue = ParseHexColour("#0072B2"), vermilion = ParseHexColour("#D55E00");
    const struct {
        int x, y;
        RgbPixel colour;
    } cases[] = {{200, 150, blue}, {100, 100, blue}, {299, 199, blue}, {99, 150, White}, {300, 150, White},
                 {1199, 499, vermilion}, {1100, 400, vermilion}, {1099, 450, White}, {0, 0, White}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_TRUE(NearColour(image.At(c.x, c.y), c.colour, 1));
    }
    EXPECT_EQ(Count(image, blue, 1, 0, 0, 1200, 500), 200 * 100);
}

TEST_F(Rendering, EachFileShowsInItsColourInThePlotArea)
{
    const auto groups = plot_samples::YearOfThreeFiles();
    const PngImage image =
        Render(Dir, "year", plot::ErrorPlotSvg(groups, "Pointing error, 2026 Jan 1 to 2027 Jan 1 UTC, SDP4"));
    ASSERT_EQ(image.Width, 1200);
    ASSERT_EQ(image.Height, 500);

    // Not blank: lines, grid and text cover much of the picture.
    const int total = image.Width * image.Height;
    const int notWhite = total - Count(image, White, 8, 0, 0, image.Width, image.Height);
    EXPECT_GT(notWhite, total / 20) << "non-white pixels";

    // Inside the frame (2 px in), each file's colour; the next palette
    // colour, which no file has, as good as absent.
    const plot::PlotLayout L = plot::ErrorPlotLayout();
    const int x0 = static_cast<int>(L.PlotLeft) + 2, x1 = static_cast<int>(L.PlotRight) - 2;
    const int y0 = static_cast<int>(L.PlotTop) + 2, y1 = static_cast<int>(L.PlotBottom) - 2;
    for (std::size_t g = 0; g <= groups.size(); ++g) {
        const std::string colour = plot::GroupColour(g);
        SCOPED_TRACE(colour);
        const int inPlot = Count(image, ParseHexColour(colour), ColourTolerance, x0, y0, x1, y1);
        const int inLegend = Count(image, ParseHexColour(colour), ColourTolerance, static_cast<int>(L.LegendLeft), 0,
                                   image.Width, image.Height);
        if (g < groups.size()) {
            EXPECT_GT(inPlot, 2000);  // lines 2 px wide over the whole year
            EXPECT_GT(inLegend, 40);  // the legend's swatch, 26 x 3 px
        } else {
            EXPECT_LT(inPlot + inLegend, 20);
        }
    }
}

TEST_F(Rendering, AHostileNameStillGivesThePicture)
{
    auto groups = plot_samples::YearOfThreeFiles();
    groups.resize(1);
    groups[0].Label = "x\"/><script>document.documentElement.remove()</script><!--";
    groups[0].Sets[0].Name = "&nbsp; ]]> \x01\xFF";
    const PngImage image = Render(Dir, "hostile", plot::ErrorPlotSvg(groups, "<title> & \"more\""));
    ASSERT_EQ(image.Width, 1200);
    const plot::PlotLayout L = plot::ErrorPlotLayout();
    EXPECT_GT(Count(image, ParseHexColour(plot::GroupColour(0)), ColourTolerance, static_cast<int>(L.PlotLeft) + 2,
                    static_cast<int>(L.PlotTop) + 2, static_cast<int>(L.PlotRight) - 2, static_cast<int>(L.PlotBottom) - 2),
              1000);
    // The browser's box for a document it cannot parse is pale red.
    EXPECT_EQ(Count(image, RgbPixel{255, 221, 221}, 2, 0, 0, image.Width, image.Height), 0);
}

}  // namespace
