#include "app/log.h"

#include <iostream>
#include <mutex>

namespace kiosk {

void log_line(std::string_view line) {
    // The room's connection logs from a thread of its own: lines never mix.
    static std::mutex one_line_at_a_time;
    const std::lock_guard lock(one_line_at_a_time);
    std::cout << line << std::endl;
}

}  // namespace kiosk
