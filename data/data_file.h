#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "data/records.h"

namespace kiosk {

struct DataFileLoad {
    Records records;
    // When loading failed: the text of the log line and of the error dialog.
    std::optional<std::string> error;
};

// Reads the data file as UTF-8, or as Latin-1 when it is not valid UTF-8, writing each
// attempt to `log`.
DataFileLoad read_data_file(const std::filesystem::path& file_path,
                            const std::function<void(const std::string&)>& log);

}  // namespace kiosk
