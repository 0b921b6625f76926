#pragma once

#include <filesystem>
#include <optional>

namespace kiosk {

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
