#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kiosk {

// A path as UTF-8, whatever the platform's own form of it (UTF-16 on Windows).
std::string path_utf8(const std::filesystem::path& path);
// The path that `utf8` names.
std::filesystem::path path_from_utf8(std::string_view utf8);

}  // namespace kiosk
