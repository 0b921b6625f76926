#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/data_file.h"

namespace kiosk {

// The data file as read ahead: the load, its records counted but their text not yet read, and
// the lines reading it logged.
struct PreloadedData {
    std::filesystem::path path;
    DataFileLoad load;
    std::vector<std::string> log;
};

// Checks and counts the records of a large data file on a second thread while the toolkit
// starts; their text is read once they are indexed (survey_data_file). Only a large file is
// worth it: any second thread during the toolkit's start makes that start slower (about 20 ms
// here), since the C library then locks every getc and Xlib reads the X Compose file with
// getc as the toolkit opens the display.
class DataPreload {
public:
    // Files from this size take longer to read than the toolkit loses to a second thread.
    static constexpr std::uintmax_t default_threshold = std::uintmax_t{32} << 20;

    // Starts reading `path` when it is a regular file of at least `threshold` bytes.
    static std::unique_ptr<DataPreload> start_if_large(
        std::filesystem::path path, std::uintmax_t threshold = default_threshold);

    // Waits for the read; nothing when it read another file than `path`.
    std::optional<PreloadedData> take(const std::filesystem::path& path);

private:
    explicit DataPreload(std::filesystem::path path);

    std::future<PreloadedData> read_;
};

}  // namespace kiosk
