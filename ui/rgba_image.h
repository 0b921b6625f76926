#pragma once

#include <cstdint>
#include <vector>

namespace kiosk {

// Straight (not premultiplied) 8-bit RGBA pixels, rows from the top, no padding.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

}  // namespace kiosk
