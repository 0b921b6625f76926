#pragma once

#include <string_view>

namespace kiosk {

// Writes one diagnostic line to standard output at once, so a log read live or after a crash
// holds every line. From any thread.
void log_line(std::string_view line);

}  // namespace kiosk
