#include "app/session_notice.h"

#include <cstdlib>
#include <fstream>

namespace kiosk {

void tell_session_shown() {
    const char* const shown_file = std::getenv("VELKORAND_KIOSK_SHOWN_FILE");
    if (shown_file != nullptr && *shown_file != '\0') {
        std::ofstream{shown_file};
    }
}

bool under_wayland_compositor() {
    const char* const display = std::getenv("WAYLAND_DISPLAY");
    return display != nullptr && *display != '\0';
}

}  // namespace kiosk
