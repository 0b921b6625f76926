#pragma once

#include <filesystem>
#include <optional>

namespace kiosk {

// The package tree that installing the kiosk writes: bin/velkorand-kiosk beside
// share/velkorand-kiosk/, which holds in.txt and brevolt.png.
inline constexpr const char* package_resource_folder = "share/velkorand-kiosk";

struct ResourceBase {
    std::filesystem::path folder;
    bool from_package;
};

// The package's resource folder when `executable` stands in the bin/ folder of a package
// tree; otherwise `working_directory`.
ResourceBase choose_resource_base(const std::optional<std::filesystem::path>& executable,
                                  const std::filesystem::path& working_directory);

// The same for the running program and its working directory at this moment.
ResourceBase current_resource_base();

}  // namespace kiosk
