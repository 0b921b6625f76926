#include "app/application_gui.h"
#include "app/log.h"
#include "data/input_file.h"
#include "ui/image_scaling.h"
#include "ui/png_decoder.h"

namespace kiosk {
namespace {

constexpr int logo_width = 300;
constexpr int logo_height = 107;

}  // namespace

void ApplicationGUI::load_logo() {
    const auto logo_path = resource_path("brevolt.png");
    try {
        const RgbaImage image = decode_png(InputFile(logo_path).read_all());
        const RgbaImage scaled = scale_lanczos3(image, logo_width, logo_height);
        logo.emplace(toolkit(), scaled.width, scaled.height, scaled.pixels.data());
    } catch (const std::exception& error) {
        logo.reset();
        log_line("Error loading logo: " + std::string(error.what()));
        warn("Waarschuwing", "Kon logo niet laden: " + std::string(error.what()));
    }
}

}  // namespace kiosk
