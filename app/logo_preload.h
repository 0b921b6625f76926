#pragma once

#include <exception>
#include <filesystem>
#include <optional>

#include "ui/rgba_image.h"

namespace kiosk {

// The logo read ahead of load_logo, on the thread that works while Tk loads its scripts.
class LogoPreload {
public:
    // Reads, decodes and scales the logo file `path`; keeps the picture or what reading threw.
    explicit LogoPreload(std::filesystem::path path);

    // The picture; nothing when it read another file than `path`. Throws what reading threw,
    // as read_logo_image does.
    std::optional<RgbaImage> take(const std::filesystem::path& path);

private:
    std::filesystem::path path_;
    std::optional<RgbaImage> image_;
    std::exception_ptr error_;
};

}  // namespace kiosk
