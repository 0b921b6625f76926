#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiosk::testing {

// Describes a PNG to encode: `pixels` are rows in the PNG's own sample layout.
struct PngDescription {
    int width = 1;
    int height = 1;
    int color_type = 6;  // 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA
    int bit_depth = 8;
    bool interlaced = false;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> palette_rgb;  // for colour type 3
    std::vector<std::uint8_t> palette_alpha;
};

std::string encode_png(const PngDescription& png);

// An RGBA8 PNG filled by `pixel(x, y)`, which returns the four bytes R, G, B, A.
template <typename Pixel>
std::string rgba_png(int width, int height, Pixel pixel, bool interlaced = false) {
    PngDescription png{width, height, 6, 8, interlaced, {}, {}, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto rgba = pixel(x, y);
            png.pixels.insert(png.pixels.end(), rgba.begin(), rgba.end());
        }
    }
    return encode_png(png);
}

// Overwrites the four bytes of a chunk's checksum, the chunk found by its type.
void corrupt_checksum(std::string& png, const std::string& chunk_type, int which = -1);

// Sets the image size in the header and mends the header's checksum.
void set_header_size(std::string& png, std::uint32_t width, std::uint32_t height);

}  // namespace kiosk::testing
