#pragma once

#include <string>

namespace kiosk {

// `count` bytes from the system's random source, written as lowercase hexadecimal: the secrets
// of the page's sessions. Throws std::system_error when the system has none to give.
std::string random_hex(std::size_t count);

}  // namespace kiosk
