#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kiosk::page {

// The lines of a file of settings as the machine applied them (`NAME=value`) or could not use
// them; nothing when the file is not there. A password is never among them: one that slipped
// in is shown as `(set)`.
std::optional<std::vector<std::string>> settings_lines(const std::filesystem::path& file);

// The line with the value of any NAME ending in PASSWORD shown as `(set)`.
std::string without_password(std::string line);

}  // namespace kiosk::page
