/*
 * Turns the bytes of a PNG into rows of RGB pixels, and a hex colour into a pixel to compare them
 * with. Decoding first walks the chunks, checking each length and CRC and gathering the compressed
 * data, then inflates it in one go, and last undoes the row filters from top to bottom. That order
 * is fixed, because each row is predicted from the finished row above it.
 */
#include "tests/PngImage.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

namespace {

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

int Paeth(int a, int b, int c)
{
    // The neighbour nearest to a + b - c wins, and ties go to a, then b, as the format demands.
    // For a=10, b=20, c=12: p=18, the distances are 8, 2 and 6, so b is returned.
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

PngImage DecodePng(const std::string& bytes)
{
    static const char Signature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.compare(0, 8, Signature, 8) != 0) throw std::runtime_error("PNG: no PNG signature");
    PngImage image;
    int channels = 0;
    std::string compressed;
    std::size_t at = 8;
    bool ended = false;
    while (!ended) {
        // A chunk is at least 12 bytes: length, type and CRC of 4 each. Passing this check also
        // keeps the subtraction in the next length check from wrapping below zero.
        if (at + 12 > bytes.size()) throw std::runtime_error("PNG: truncated chunk");
        const std::uint32_t length = BigEndian32(bytes, at);
        if (length > bytes.size() - at - 12) throw std::runtime_error("PNG: chunk longer than the file");
        const std::string type = bytes.substr(at + 4, 4);
        const std::string data = bytes.substr(at + 8, length);
        const std::uint32_t crc = BigEndian32(bytes, at + 8 + length);
        const auto* typeAndData = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        if (crc32(crc32(0L, Z_NULL, 0), typeAndData, length + 4) != crc) throw std::runtime_error("PNG: CRC of " + type);
        if (type == "IHDR") {
            if (length != 13) throw std::runtime_error("PNG: IHDR length");
            image.Width = static_cast<int>(BigEndian32(data, 0));
            image.Height = static_cast<int>(BigEndian32(data, 4));
            const int depth = static_cast<unsigned char>(data[8]), colourType = static_cast<unsigned char>(data[9]);
            const int interlace = static_cast<unsigned char>(data[12]);
            if (depth != 8 || (colourType != 2 && colourType != 6) || interlace != 0)
                throw std::runtime_error("PNG: only 8-bit RGB or RGBA without interlace is read");
            // A size field of 2^31 or more turns negative in the cast to int and is refused here,
            // before it can size a buffer.
            if (image.Width <= 0 || image.Height <= 0 || image.Width > 20000 || image.Height > 20000)
                throw std::runtime_error("PNG: implausible size");
            channels = colourType == 2 ? 3 : 4;
        } else if (type == "IDAT") {
            // The image is one zlib stream that may be cut anywhere between IDAT chunks, so the
            // pieces are joined before inflating.
            compressed += data;
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (channels == 0) throw std::runtime_error("PNG: no IHDR");
    const std::size_t stride = static_cast<std::size_t>(image.Width) * channels;
    // Each row is preceded by one filter byte: 1200 x 500 RGBA gives (4800 + 1) * 500 = 2400500
    // bytes.
    std::vector<unsigned char> raw((stride + 1) * image.Height);
    uLongf rawLength = raw.size();
    if (uncompress(raw.data(), &rawLength, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK ||
        rawLength != raw.size())
        throw std::runtime_error("PNG: image data does not inflate to the image size");
    // Undo the filter of each row (None, Sub, Up, Average, Paeth).
    std::vector<unsigned char> previous(stride, 0), row(stride);
    image.Pixels.resize(static_cast<std::size_t>(image.Width) * image.Height);
    for (int y = 0; y < image.Height; ++y) {
        const unsigned char* line = raw.data() + y * (stride + 1);
        const int filter = line[0];
        for (std::size_t i = 0; i < stride; ++i) {
            // Neighbours are whole pixels apart, so the same channel is compared; left of the
            // first pixel they count as 0.
            const int a = i >= static_cast<std::size_t>(channels) ? row[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= static_cast<std::size_t>(channels) ? previous[i - channels] : 0;
            int predictor = 0;
            switch (filter) {
            case 0: predictor = 0; break;
            case 1: predictor = a; break;
            case 2: predictor = b; break;
            case 3: predictor = (a + b) / 2; break;
            case 4: predictor = Paeth(a, b, c); break;
            default: throw std::runtime_error("PNG: unknown row filter");
            }
            // The sum is kept modulo 256: 250 + 10 gives 4.
            row[i] = static_cast<unsigned char>(line[1 + i] + predictor);
        }
        for (int x = 0; x < image.Width; ++x) {
            const unsigned char* p = row.data() + static_cast<std::size_t>(x) * channels;
            image.Pixels[static_cast<std::size_t>(y) * image.Width + x] = {p[0], p[1], p[2]};
        }
        previous.swap(row);
    }
    return image;
}

RgbPixel ParseHexColour(const std::string& hex)
{
    if (hex.size() != 7 || hex[0] != '#') throw std::runtime_error("colour: not #rrggbb: " + hex);
    const unsigned long value = std::stoul(hex.substr(1), nullptr, 16);
    // Each cast keeps the low 8 bits: "#ff8000" gives 255, 128, 0.
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}
