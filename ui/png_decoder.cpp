#include "ui/png_decoder.h"

#include <spng.h>

#include <memory>
#include <string>

namespace kiosk {
namespace {

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

void check(int status) {
    if (status != 0) {
        throw ImageError(spng_strerror(status));
    }
}

}  // namespace

RgbaImage decode_png(std::string_view bytes) {
    const std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(0));
    if (!context) {
        throw ImageError("cannot start the PNG decoder");
    }
    check(spng_set_image_limits(context.get(), max_image_side, max_image_side));
    check(spng_set_png_buffer(context.get(), bytes.data(), bytes.size()));

    spng_ihdr header{};
    check(spng_get_ihdr(context.get(), &header));
    if (static_cast<long long>(header.width) * header.height > max_image_pixels) {
        throw ImageError("image too large: " + std::to_string(header.width) + " x " +
                         std::to_string(header.height) + " pixels");
    }

    std::size_t size = 0;
    check(spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size));
    RgbaImage image{static_cast<int>(header.width), static_cast<int>(header.height),
                    std::vector<std::uint8_t>(size)};
    check(spng_decode_image(context.get(), image.pixels.data(), size, SPNG_FMT_RGBA8,
                            SPNG_DECODE_TRNS));
    check(spng_decode_chunks(context.get()));
    return image;
}

}  // namespace kiosk
