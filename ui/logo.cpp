#include <optional>
#include <utility>

#include "app/application_gui.h"
#include "app/log.h"
#include "ui/logo_image.h"

namespace kiosk {

void ApplicationGUI::load_logo() {
    const auto logo_path = resource_path("brevolt.png");
    try {
        std::optional<RgbaImage> preloaded;
        if (const auto ahead = std::move(preloaded_logo)) {
            preloaded = ahead->take(logo_path);
        }
        const RgbaImage image = preloaded ? std::move(*preloaded) : read_logo_image(logo_path);
        logo.emplace(toolkit(), image.width, image.height, image.pixels.data());
    } catch (const std::exception& error) {
        logo.reset();
        log_line("Error loading logo: " + std::string(error.what()));
        warn("Waarschuwing", "Kon logo niet laden: " + std::string(error.what()));
    }
}

}  // namespace kiosk
