#pragma once

#include <filesystem>
#include <optional>

namespace kiosk {

// The folder of the kiosk's own in the machine's folder for programs' data, which every user of
// the machine shares: on Windows, "Velkorand Kiosk" in %ProgramData%, where the installer puts
// the data file and the logo. Nothing on Linux, where the system keeps them in /etc.
std::optional<std::filesystem::path> shared_data_folder();

// The folder of the kiosk's own in the user's folder for programs' data: on Windows,
// "Velkorand Kiosk" in %LOCALAPPDATA%. Nothing on Linux.
std::optional<std::filesystem::path> user_data_folder();

}  // namespace kiosk
