#include "platform/package_folder.h"

#include <system_error>

#include "platform/known_folders.h"

namespace kiosk {

std::optional<std::filesystem::path> package_resource_folder(
    const std::filesystem::path& executable) {
#ifdef _WIN32
    if (!package_library_folder(executable)) {
        return std::nullopt;
    }
    // The installer marks the program folder it writes: there the data file and the logo are the
    // operator's, in a folder of their own that upgrades keep.
    std::error_code error;
    if (std::filesystem::exists(executable.parent_path() / installed_marker, error)) {
        return shared_data_folder();
    }
    return executable.parent_path();
#else
    const auto bin = executable.parent_path();
    const auto tree = bin.parent_path();
    const auto resources = tree == "/usr" ? std::filesystem::path("/etc/velkorand-kiosk")
                                          : tree / "share/velkorand-kiosk";
    std::error_code error;
    if (bin.filename() == "bin" && std::filesystem::is_directory(resources, error)) {
        return resources;
    }
#endif
    return std::nullopt;
}

std::optional<std::filesystem::path> package_library_folder(
    const std::filesystem::path& executable) {
#ifdef _WIN32
    const auto folder = executable.parent_path() / "lib";
#else
    const auto bin = executable.parent_path();
    if (bin.filename() != "bin") {
        return std::nullopt;
    }
    const auto folder = bin.parent_path() / "lib";
#endif
    // A system's own lib/tcl8.6 may hold only its build settings: the scripts must be there.
    std::error_code error;
    if (std::filesystem::is_regular_file(folder / "tcl8.6/init.tcl", error)) {
        return folder;
    }
    return std::nullopt;
}

}  // namespace kiosk
