/*
 * Turns an SVG file into pixels that a test can count: headless Chromium runs as a child process
 * and writes a PNG beside the SVG, which is then decoded. The short form of RenderSvg only fills
 * in the window size. The image that comes back is measured by CountPixels, which asks NearColour
 * about each pixel of a rectangle.
 */
#include "tests/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

PngImage RenderSvg(const TemporaryDirectory& dir, const std::string& svgPath)
{
    return RenderSvg(dir, svgPath, 1200, 500);
}

PngImage RenderSvg(const TemporaryDirectory& dir, const std::string& svgPath, int width, int height)
{
    const std::string pngPath = svgPath + ".png";
    // env takes the leading NAME=value words as variables and runs the first word that is not one,
    // here Chromium.
    const std::vector<std::string> arguments = {
        "HOME=" + dir.File("home"), "XDG_CONFIG_HOME=" + dir.File("config"), "XDG_CACHE_HOME=" + dir.File("cache"),
        ChromiumExecutable, "--headless", "--no-sandbox",  // the tests run as root, where the sandbox refuses to start
        "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run", "--no-default-browser-check",
        "--disable-extensions", "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--hide-scrollbars", "--force-device-scale-factor=1", "--user-data-dir=" + dir.File("profile"),
        "--window-size=" + std::to_string(width) + "," + std::to_string(height), "--screenshot=" + pngPath, "file://" + svgPath};
    std::string failures;
    for (int attempt = 1; attempt <= 3; ++attempt) {  // a browser start can fail for passing reasons (a busy machine)
        ProcessOptions options;
        options.TimeoutSeconds = 90;
        const ProcessResult result = RunProcess("/usr/bin/env", arguments, "", dir.Path(), options);
        const std::string png = ReadFile(pngPath);
        if (result.ExitStatus == 0 && !png.empty()) return DecodePng(png);
        // Keeps the last 600 characters; the size test stops the unsigned subtraction from
        // wrapping on shorter text.
        failures += "attempt " + std::to_string(attempt) + ": exit status " + std::to_string(result.ExitStatus) +
                    ", last errors: " + result.Errors.substr(result.Errors.size() > 600 ? result.Errors.size() - 600 : 0) +
                    "\n";
    }
    ADD_FAILURE() << "Chromium gave no screenshot of " << svgPath << "\n" << failures;
    return {};
}

bool NearColour(const RgbPixel& a, const RgbPixel& b, int tolerance)
{
    return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

// The rectangle must lie inside the image, as At does no range check; x1 <= x0 or y1 <= y0 counts
// 0.
int CountPixels(const PngImage& image, const RgbPixel& colour, int tolerance, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (NearColour(image.At(x, y), colour, tolerance)) ++count;
    return count;
}
