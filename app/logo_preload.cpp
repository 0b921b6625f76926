#include "app/logo_preload.h"

#include <utility>

#include "ui/logo_image.h"

namespace kiosk {

LogoPreload::LogoPreload(std::filesystem::path path) : path_(std::move(path)) {
    try {
        image_ = read_logo_image(path_);
    } catch (const std::exception&) {
        error_ = std::current_exception();
    }
}

std::optional<RgbaImage> LogoPreload::take(const std::filesystem::path& path) {
    if (path != path_) {
        return std::nullopt;
    }
    if (error_) {
        std::rethrow_exception(error_);
    }
    return std::move(image_);
}

}  // namespace kiosk
