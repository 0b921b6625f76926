#include "app/options.h"

#include <algorithm>

namespace kiosk {

KioskOptions kiosk_options(const std::vector<std::string>& arguments) {
    const auto given = [&arguments](const char* option) {
        return std::ranges::find(arguments, option) != arguments.end();
    };
    return {given("--kiosk") ? WindowMode::kiosk : WindowMode::desktop,
            given("--on-screen-keyboard")};
}

}  // namespace kiosk
