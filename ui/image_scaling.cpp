#include "ui/image_scaling.h"

#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace kiosk {
namespace {

// Pixels as pixman holds them: premultiplied, one native 32-bit word A R G B each. Pixman has
// fast separable-convolution paths for this layout only, several times faster than the rest.
struct Premultiplied {
    int width;
    int height;
    std::vector<std::uint32_t> words;
};

struct ImageUnref {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, ImageUnref>;

PixmanImage wrap(Premultiplied& image) {
    PixmanImage wrapped(pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width, image.height,
                                                 image.words.data(), image.width * 4));
    if (!wrapped) {
        throw std::runtime_error("cannot scale the image");
    }
    return wrapped;
}

std::uint8_t premultiply(std::uint8_t channel, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
}

std::uint8_t unpremultiply(std::uint8_t channel, std::uint8_t alpha) {
    // Lanczos overshoots, so a channel can come out above its alpha.
    return static_cast<std::uint8_t>(std::min(255, (channel * 255 + alpha / 2) / alpha));
}

Premultiplied premultiplied(const RgbaImage& image) {
    Premultiplied result{image.width, image.height,
                         std::vector<std::uint32_t>(image.pixels.size() / 4)};
    for (std::size_t i = 0; i < result.words.size(); ++i) {
        const std::uint8_t* rgba = &image.pixels[4 * i];
        const std::uint8_t alpha = rgba[3];
        result.words[i] =
            std::uint32_t{alpha} << 24 | std::uint32_t{premultiply(rgba[0], alpha)} << 16 |
            std::uint32_t{premultiply(rgba[1], alpha)} << 8 | premultiply(rgba[2], alpha);
    }
    return result;
}

RgbaImage straight(const Premultiplied& image) {
    RgbaImage result{image.width, image.height, std::vector<std::uint8_t>(image.words.size() * 4)};
    for (std::size_t i = 0; i < image.words.size(); ++i) {
        const std::uint32_t word = image.words[i];
        const auto alpha = static_cast<std::uint8_t>(word >> 24);
        std::uint8_t* rgba = &result.pixels[4 * i];
        for (int c = 0; c < 3; ++c) {
            const auto channel = static_cast<std::uint8_t>(word >> (16 - 8 * c));
            rgba[c] = alpha == 0 ? 0 : unpremultiply(channel, alpha);
        }
        rgba[3] = alpha;
    }
    return result;
}

struct AxisFilter {
    pixman_kernel_t sample;
    pixman_fixed_t scale;
    int subsample_bits;
};

// Lanczos3 on an axis that changes size; a one-tap box on one that keeps it. The filter's
// scale stays at 1 or more when enlarging, or it would degrade to nearest neighbour.
AxisFilter filter_for(int from, int to) {
    if (from == to) {
        return {PIXMAN_KERNEL_BOX, pixman_fixed_1, 0};
    }
    const double ratio = static_cast<double>(from) / to;
    return {PIXMAN_KERNEL_LANCZOS3, pixman_double_to_fixed(std::max(1.0, ratio)), 8};
}

// One pass of the separable convolution, edges padded. A pass that keeps both sizes would be
// a one-tap box on each axis, which changes nothing, so it is left out.
Premultiplied resample(Premultiplied& source, int width, int height) {
    if (source.width == width && source.height == height) {
        return source;
    }
    Premultiplied target{width, height,
                         std::vector<std::uint32_t>(static_cast<std::size_t>(width) *
                                                    static_cast<std::size_t>(height))};
    const PixmanImage from = wrap(source);
    const PixmanImage to = wrap(target);

    pixman_transform_t transform;
    pixman_transform_init_scale(
        &transform, pixman_double_to_fixed(static_cast<double>(source.width) / width),
        pixman_double_to_fixed(static_cast<double>(source.height) / height));
    pixman_image_set_transform(from.get(), &transform);

    const AxisFilter x = filter_for(source.width, width);
    const AxisFilter y = filter_for(source.height, height);
    int count = 0;
    pixman_fixed_t* parameters = pixman_filter_create_separable_convolution(
        &count, x.scale, y.scale, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE, x.sample, y.sample,
        x.subsample_bits, y.subsample_bits);
    if (parameters == nullptr) {
        throw std::runtime_error("cannot scale the image");
    }
    const bool filter_set =
        pixman_image_set_filter(from.get(), PIXMAN_FILTER_SEPARABLE_CONVOLUTION, parameters, count);
    std::free(parameters);
    if (!filter_set) {
        throw std::runtime_error("cannot scale the image");
    }
    pixman_image_set_repeat(from.get(), PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, from.get(), nullptr, to.get(), 0, 0, 0, 0, 0, 0, width,
                             height);
    return target;
}

}  // namespace

RgbaImage scale_lanczos3(const RgbaImage& image, int width, int height) {
    Premultiplied source = premultiplied(image);
    // Horizontal, then vertical: two passes cost the sum of the taps, not their product.
    Premultiplied across = resample(source, width, image.height);
    return straight(resample(across, width, height));
}

}  // namespace kiosk
