#pragma once
// SVG pictures as a browser draws them: headless Chromium renders a file to
// a PNG screenshot (1200 x 500 unless told), decoded here so that tests can count pixels.

#include <string>

#include "tests/PngImage.h"
#include "tests/ProcessRunner.h"

// Renders the SVG file at svgPath; the browser gets a private profile, home
// and cache inside dir, and each of three tries a time limit. A failure is
// reported as a test failure and gives an empty image.
PngImage RenderSvg(const TemporaryDirectory& dir, const std::string& svgPath);
// The same in a window of width x height px (a picture taller than 500 px).
PngImage RenderSvg(const TemporaryDirectory& dir, const std::string& svgPath, int width, int height);

bool NearColour(const RgbPixel& a, const RgbPixel& b, int tolerance);

// Pixels within tolerance (per channel, of 255) of a colour in [x0, x1) x [y0, y1).
int CountPixels(const PngImage& image, const RgbPixel& colour, int tolerance, int x0, int y0, int x1, int y1);

// The Chromium the tests use: Debian's.
inline const std::string ChromiumExecutable = "/usr/bin/chromium";

// Antialiasing mixes a line's edge with the background; its core keeps the
// colour to a few levels (the browser's colour handling rounds).
inline constexpr int ColourTolerance = 6;
