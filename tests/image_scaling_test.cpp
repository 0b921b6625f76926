#include "ui/image_scaling.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kiosk {
namespace {

RgbaImage filled(int width, int height, std::array<std::uint8_t, 4> rgba) {
    RgbaImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        image.pixels.insert(image.pixels.end(), rgba.begin(), rgba.end());
    }
    return image;
}

TEST(ImageScaling, AnyInputComesOutAtExactlyTheAskedSize) {
    const std::pair<int, int> sizes[] = {{1, 1},     {2, 3},     {3000, 50}, {50, 3000},
                                         {900, 320}, {300, 107}, {300, 500}, {7, 107}};
    for (const auto& [width, height] : sizes) {
        const RgbaImage scaled = scale_lanczos3(filled(width, height, {1, 2, 3, 255}), 300, 107);
        EXPECT_EQ(scaled.width, 300) << width << "x" << height;
        EXPECT_EQ(scaled.height, 107) << width << "x" << height;
        EXPECT_EQ(scaled.pixels.size(), 300U * 107U * 4U) << width << "x" << height;
    }
}

TEST(ImageScaling, FlatColourStaysFlat) {
    const std::array<std::uint8_t, 4> colour{10, 200, 30, 255};
    for (const auto& [width, height] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{2000, 500}}) {
        const RgbaImage scaled = scale_lanczos3(filled(width, height, colour), 300, 107);
        for (std::size_t i = 0; i < scaled.pixels.size(); ++i) {
            ASSERT_LE(std::abs(scaled.pixels[i] - colour[i % 4]), 1)
                << width << "x" << height << " at byte " << i;
        }
    }
}

TEST(ImageScaling, TransparentAreasBleedNoDarkFringe) {
    // Left half opaque white, right half fully transparent black.
    RgbaImage image{64, 16, {}};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t value = x < 32 ? 255 : 0;
            image.pixels.insert(image.pixels.end(), {value, value, value, value});
        }
    }
    const RgbaImage scaled = scale_lanczos3(image, 300, 107);
    int partly_transparent = 0;
    for (std::size_t i = 0; i < scaled.pixels.size(); i += 4) {
        if (scaled.pixels[i + 3] == 0) {
            continue;
        }
        partly_transparent += scaled.pixels[i + 3] < 255 ? 1 : 0;
        for (std::size_t c = 0; c < 3; ++c) {
            ASSERT_GE(scaled.pixels[i + c], 250) << "pixel " << i / 4;
        }
    }
    EXPECT_GT(partly_transparent, 0);  // the edge really was blended
}

TEST(ImageScaling, DownscaleKeepsAStepInItsPlace) {
    // Black left of x = 1000, white right of it, in a 2000 wide image scaled to 300.
    RgbaImage image{2000, 4, {}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2000; ++x) {
            const std::uint8_t value = x < 1000 ? 0 : 255;
            image.pixels.insert(image.pixels.end(), {value, value, value, 255});
        }
    }
    const RgbaImage scaled = scale_lanczos3(image, 300, 107);
    const auto at = [&](int x) {
        return scaled.pixels[static_cast<std::size_t>(50 * 300 + x) * 4];
    };
    EXPECT_LE(at(140), 2);
    EXPECT_GE(at(159), 253);
    EXPECT_NEAR(at(149) + at(150), 255, 40);  // the step lies between pixels 149 and 150
}

}  // namespace
}  // namespace kiosk
