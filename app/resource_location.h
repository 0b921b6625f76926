#pragma once

#include <filesystem>
#include <optional>

namespace kiosk {

// Where a package keeps in.txt and brevolt.png. On Linux, the tree that installing the kiosk
// writes: bin/velkorand-kiosk beside share/velkorand-kiosk/, which holds the two files. On
// Windows, one folder: the program with its DLLs, the toolkit's library folders under lib/
// (which the build tree's program lacks), and the two files.
#ifdef _WIN32
inline constexpr const char* package_marker_folder = "lib/tcl8.6";
#else
inline constexpr const char* package_resource_folder = "share/velkorand-kiosk";
#endif

struct ResourceBase {
    std::filesystem::path folder;
    bool from_package;
};

// The package's resource folder when `executable` stands in a package; otherwise
// `working_directory`.
ResourceBase choose_resource_base(const std::optional<std::filesystem::path>& executable,
                                  const std::filesystem::path& working_directory);

// The same for the running program and its working directory at this moment.
ResourceBase current_resource_base();

}  // namespace kiosk
