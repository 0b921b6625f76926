#include "app/resource_location.h"

#include "app/executable_path.h"

#include <system_error>

namespace kiosk {

ResourceBase choose_resource_base(const std::optional<std::filesystem::path>& executable,
                                  const std::filesystem::path& working_directory) {
    if (executable) {
        std::error_code error;
#ifdef _WIN32
        const auto folder = executable->parent_path();
        if (std::filesystem::is_directory(folder / package_marker_folder, error)) {
            return {folder, true};
        }
#else
        const auto bin = executable->parent_path();
        const auto resources = bin.parent_path() / package_resource_folder;
        if (bin.filename() == "bin" && std::filesystem::is_directory(resources, error)) {
            return {resources, true};
        }
#endif
    }
    return {working_directory, false};
}

ResourceBase current_resource_base() {
    std::error_code error;
    auto working_directory = std::filesystem::current_path(error);
    if (error) {
        working_directory = ".";
    }
    return choose_resource_base(executable_path(), working_directory);
}

}  // namespace kiosk
