#pragma once

#include <stdexcept>
#include <string_view>

#include "ui/rgba_image.h"

namespace kiosk {

// The image could not be decoded; the message is the PNG library's text for the fault.
class ImageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The largest logo accepted, per side and in all: a damaged header must not make the kiosk
// allocate gigabytes, and the scaler's coordinates stop at 32,767.
inline constexpr int max_image_side = 32767;
inline constexpr long long max_image_pixels = 64LL * 1024 * 1024;

// Decodes any PNG to straight RGBA8, reading on to the end of the file so that a damaged
// final chunk is noticed. Throws ImageError.
RgbaImage decode_png(std::string_view bytes);

}  // namespace kiosk
