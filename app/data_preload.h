#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "data/data_file.h"

namespace kiosk {

// The data file as load_data takes it: a large one is read whole on a second thread while the
// toolkit starts, any other in turn. Only a large file is worth it: any second thread during
// the toolkit's start makes that start slower (about 20 ms here), since the C library then
// locks every getc and Xlib reads the X Compose file with getc as the toolkit opens the display.
class DataPreload {
public:
    // Files from this size take longer to read than the toolkit loses to a second thread.
    static constexpr std::uintmax_t default_threshold = std::uintmax_t{32} << 20;

    // Starts reading `path` when it is a regular file of at least `threshold` bytes.
    explicit DataPreload(std::filesystem::path path, std::uintmax_t threshold = default_threshold);

    // The records, counted but not yet indexed, with the lines reading them wrote to `log`:
    // waits for the read ahead, or reads the file now. Once only.
    DataFileLoad take(const std::function<void(const std::string&)>& log);

private:
    struct ReadAhead {
        DataFileLoad load;
        std::vector<std::string> log;
    };

    std::filesystem::path path_;
    std::future<ReadAhead> read_ahead_;
};

}  // namespace kiosk
