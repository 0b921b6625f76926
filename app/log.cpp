#include "app/log.h"

#include <iostream>

namespace kiosk {

void log_line(std::string_view line) {
    std::cout << line << std::endl;
}

}  // namespace kiosk
