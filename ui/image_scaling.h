#pragma once

#include "ui/rgba_image.h"

namespace kiosk {

// Resamples `image` to exactly `width` by `height` pixels with a Lanczos3 filter, whatever
// its own size and aspect ratio. Both sizes of both images are 1 to 32,767.
RgbaImage scale_lanczos3(const RgbaImage& image, int width, int height);

}  // namespace kiosk
