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

}  // namespace kiosk
