#include "page/room_certificate.h"

#include "room/room_settings.h"

namespace kiosk::page {

std::optional<std::string> room_certificate_name(const std::filesystem::path& folder) {
    const room::RoomSettingsRead read = room::read_room_settings(folder / "room.txt");
    if (!read.settings || read.settings->ca_file.empty()) {
        return std::nullopt;
    }
    // The settings give it beside room.txt with its links followed: the folder is compared so too.
    std::error_code error;
    const std::filesystem::path certificate(read.settings->ca_file);
    const auto its_folder = std::filesystem::canonical(certificate.parent_path(), error);
    if (error || its_folder != std::filesystem::canonical(folder, error) || error ||
        !std::filesystem::is_regular_file(folder / certificate.filename(), error)) {
        return std::nullopt;
    }
    return certificate.filename().string();
}

}  // namespace kiosk::page
