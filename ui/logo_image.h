#pragma once

#include <filesystem>

#include "ui/rgba_image.h"

namespace kiosk {

// The size the logo is shown at on a display of 96 DPI.
inline constexpr int logo_width = 300;
inline constexpr int logo_height = 107;

// The logo file's picture, decoded and scaled straight to `width` by `height`, the size it is
// shown at. Throws std::exception with the reason when the file cannot be read or is no good PNG.
RgbaImage read_logo_image(const std::filesystem::path& path, int width, int height);

}  // namespace kiosk
