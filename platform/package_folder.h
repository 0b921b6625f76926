#pragma once

#include <filesystem>
#include <optional>

namespace kiosk {

// Where a package keeps in.txt and brevolt.png, when the program `executable` stands in one.
// On Linux, the tree that installing the kiosk writes: bin/velkorand-kiosk beside
// share/velkorand-kiosk/, which holds the two files; for the tree under /usr, the system's,
// /etc/velkorand-kiosk/, where the .deb keeps them as the operator's configuration. On Windows,
// one folder: the program with its DLLs, the toolkit's library folders under lib/ (which the
// build tree's program lacks), and the two files; a folder the installer wrote, which holds
// `installed_marker`, keeps them in the shared data folder instead, where the operator edits
// them. Nothing when the program stands in no package.
std::optional<std::filesystem::path> package_resource_folder(
    const std::filesystem::path& executable);

// The file the Windows installer writes beside the program.
inline constexpr const char* installed_marker = "installed.txt";

// Where a package carries the toolkit's own script libraries, tcl8.6/ and tk8.6/, when the
// program `executable` stands in one that does: lib/ beside the program on Windows, lib/ beside
// its bin/ on Linux. Nothing when the program uses the system's toolkit.
std::optional<std::filesystem::path> package_library_folder(
    const std::filesystem::path& executable);

}  // namespace kiosk
