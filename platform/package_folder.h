#pragma once

#include <filesystem>
#include <optional>

namespace kiosk {

// Where a package keeps in.txt and brevolt.png, when the program `executable` stands in one.
// On Linux, the tree that installing the kiosk writes: bin/velkorand-kiosk beside
// share/velkorand-kiosk/, which holds the two files. On Windows, one folder: the program with
// its DLLs, the toolkit's library folders under lib/ (which the build tree's program lacks), and
// the two files. Nothing when the program stands in no package.
std::optional<std::filesystem::path> package_resource_folder(
    const std::filesystem::path& executable);

}  // namespace kiosk
