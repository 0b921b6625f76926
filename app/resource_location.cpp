#include "app/resource_location.h"

#include <system_error>

#include "platform/executable_path.h"
#include "platform/package_folder.h"

namespace kiosk {

ResourceBase choose_resource_base(const std::optional<std::filesystem::path>& executable,
                                  const std::filesystem::path& working_directory) {
    if (executable) {
        if (auto folder = package_resource_folder(*executable)) {
            return {std::move(*folder), true};
        }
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
