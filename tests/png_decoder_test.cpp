#include "ui/png_decoder.h"

#include <gtest/gtest.h>

#include <array>

#include "test_png.h"

namespace kiosk {
namespace {

using testing::PngDescription;

struct FormatCase {
    const char* what;
    PngDescription png;
    std::vector<std::uint8_t> rgba;
};

TEST(PngDecoder, DecodesEveryColourTypeToStraightRgba8) {
    const FormatCase cases[] = {
        {"RGBA",
         {2, 1, 6, 8, false, {1, 2, 3, 4, 250, 251, 252, 253}, {}, {}},
         {1, 2, 3, 4, 250, 251, 252, 253}},
        {"palette with transparency",
         {2, 1, 3, 8, false, {0, 1}, {255, 0, 0, 0, 255, 0}, {255, 0}},
         {255, 0, 0, 255, 0, 255, 0, 0}},
        {"grey with alpha", {1, 1, 4, 8, false, {128, 64}, {}, {}}, {128, 128, 128, 64}},
        {"16-bit RGB",
         {1, 1, 2, 16, false, {0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00}, {}, {}},
         {255, 128, 0, 255}},
        {"1-bit grey",
         {8, 1, 0, 1, false, {0b10100000}, {}, {}},
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255,
          0,   0,   0,   255, 0, 0, 0, 255, 0,   0,   0,   255, 0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        const RgbaImage image = decode_png(testing::encode_png(c.png));
        EXPECT_EQ(image.width, c.png.width) << c.what;
        EXPECT_EQ(image.height, c.png.height) << c.what;
        EXPECT_EQ(image.pixels, c.rgba) << c.what;
    }
}

TEST(PngDecoder, InterlacedAndPlainImagesDecodeAlike) {
    const auto pixel = [](int x, int y) {
        return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * 20),
                                           static_cast<std::uint8_t>(y * 20), 7,
                                           static_cast<std::uint8_t>(255 - x - y)};
    };
    const RgbaImage plain = decode_png(testing::rgba_png(11, 9, pixel, false));
    const RgbaImage interlaced = decode_png(testing::rgba_png(11, 9, pixel, true));
    EXPECT_EQ(interlaced.pixels, plain.pixels);
}

std::string message_of(const std::string& bytes) {
    try {
        decode_png(bytes);
    } catch (const ImageError& error) {
        return error.what();
    }
    return "decoded";
}

TEST(PngDecoder, DamagedImagesFailWithTheLibrarysText) {
    const auto grey = [](int, int) { return std::array<std::uint8_t, 4>{90, 90, 90, 255}; };
    const std::string good = testing::rgba_png(40, 30, grey);

    std::string bad_data_checksum = good;
    testing::corrupt_checksum(bad_data_checksum, "IDAT");
    std::string bad_end_checksum = good;
    testing::corrupt_checksum(bad_end_checksum, "IEND");
    std::string huge = good;
    testing::set_header_size(huge, 30000, 30000);
    std::string too_wide = good;
    testing::set_header_size(too_wide, 40000, 1);

    const std::pair<std::string, std::string> cases[] = {
        {"Anna,Nederland,Utrecht,Ga naar kamer 3\nJan,Nederland,Delft,4711\n", "invalid signature"},
        {"", "end of stream"},
        {good.substr(0, good.size() / 2), "end of stream"},
        {good.substr(0, good.size() - 12), "end of stream"},
        {bad_data_checksum, "invalid chunk checksum"},
        {bad_end_checksum, "invalid chunk checksum"},
        {huge, "image too large: 30000 x 30000 pixels"},
        {too_wide, "image width exceeds user limit"},
    };
    for (const auto& [bytes, message] : cases) {
        EXPECT_EQ(message_of(bytes), message) << bytes.size() << " bytes";
    }
}

}  // namespace
}  // namespace kiosk
