#include "platform/package_folder.h"

#include <system_error>

namespace kiosk {

std::optional<std::filesystem::path> package_resource_folder(
    const std::filesystem::path& executable) {
    std::error_code error;
#ifdef _WIN32
    const auto folder = executable.parent_path();
    if (std::filesystem::is_directory(folder / "lib/tcl8.6", error)) {
        return folder;
    }
#else
    const auto bin = executable.parent_path();
    const auto resources = bin.parent_path() / "share/velkorand-kiosk";
    if (bin.filename() == "bin" && std::filesystem::is_directory(resources, error)) {
        return resources;
    }
#endif
    return std::nullopt;
}

}  // namespace kiosk
