// Arbitrary bytes as the logo file: decoding fails with an error or gives an image of the size
// its header names, and scaling it gives exactly the size asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "ui/image_scaling.h"
#include "ui/png_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kiosk::RgbaImage image;
    try {
        image = kiosk::decode_png(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const kiosk::ImageError&) {
        return 0;
    }
    const auto pixels =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.width < 1 || image.height < 1 || image.pixels.size() != pixels * 4) {
        std::abort();
    }
    // The shown size, and a size taken from the image's first pixel for the other paths.
    const int width = 1 + image.pixels[0] % 64;
    const int height = 1 + image.pixels[1 % image.pixels.size()] % 64;
    for (const auto& [w, h] : {std::pair{300, 107}, std::pair{width, height}}) {
        const kiosk::RgbaImage scaled = kiosk::scale_lanczos3(image, w, h);
        if (scaled.width != w || scaled.height != h ||
            scaled.pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
            std::abort();
        }
    }
    return 0;
}
