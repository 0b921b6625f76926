#pragma once

#include <filesystem>
#include <optional>

namespace kiosk {

// The running program's own executable, as the operating system knows it; nothing when it
// cannot tell.
std::optional<std::filesystem::path> executable_path();

}  // namespace kiosk
