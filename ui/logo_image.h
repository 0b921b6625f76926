#pragma once

#include <filesystem>

#include "ui/display_scale.h"
#include "ui/rgba_image.h"

namespace kiosk {

// The size the logo is shown at on a display of 96 DPI.
inline constexpr int logo_width = 300;
inline constexpr int logo_height = 107;

// The logo file's picture, decoded. Throws std::exception with the reason when the file cannot
// be read or is no good PNG.
RgbaImage read_logo_picture(const std::filesystem::path& path);

// The logo as shown at `scale`: the picture scaled straight to its size there.
RgbaImage scale_logo(const RgbaImage& picture, const DisplayScale& scale);

}  // namespace kiosk
