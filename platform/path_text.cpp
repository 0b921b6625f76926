/*
 * Converts between paths and UTF-8 by way of char8_t strings, which std::filesystem treats as
 * UTF-8 on every platform.
 */
#include "platform/path_text.h"

namespace kiosk {

std::string path_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path path_from_utf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace kiosk
