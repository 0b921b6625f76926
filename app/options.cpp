#include "app/options.h"

#include <algorithm>

namespace kiosk {

KioskOptions kiosk_options(const std::vector<std::string>& arguments) {
    const auto given = [&arguments](const char* option) {
        return std::ranges::find(arguments, option) != arguments.end();
    };
    KioskOptions options{given("--kiosk") ? WindowMode::kiosk : WindowMode::desktop,
                         given("--on-screen-keyboard")};
    if (given("--on-screen-keyboard=qwerty")) {
        options.on_screen_keyboard = true;
    }
    if (given("--on-screen-keyboard=azerty")) {
        options.on_screen_keyboard = true;
        options.keyboard_layout = KeyboardLayout::azerty;
    }
    return options;
}

}  // namespace kiosk
