#pragma once
// A small PNG reader for checking screenshots: 8-bit RGB or RGBA, not
// interlaced (what a headless browser writes). Throws std::runtime_error
// naming what it cannot read.

#include <cstdint>
#include <string>
#include <vector>

struct RgbPixel {
    std::uint8_t R = 0, G = 0, B = 0;
};

struct PngImage {
    int Width = 0, Height = 0;
    std::vector<RgbPixel> Pixels;  // row by row from the top; alpha dropped
    const RgbPixel& At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

PngImage DecodePng(const std::string& bytes);

// "#rrggbb" as a pixel.
RgbPixel ParseHexColour(const std::string& hex);
