#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kiosk::page {

// The room's CA certificate, one of the operator's files where room.txt names one that lies in
// the operator's folder beside it: its name there, which the page offers for a backup. Any other
// file, a certificate elsewhere on the machine included, is none of the page's.
std::optional<std::string> room_certificate_name(const std::filesystem::path& folder);

}  // namespace kiosk::page
