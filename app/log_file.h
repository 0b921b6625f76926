#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

namespace kiosk {

// The log as the file kiosk.log, for a kiosk whose standard output goes nowhere, as on Windows
// when it is started from the Start menu or Explorer. Each start adds its lines after one that
// gives the date and time it started; the oldest starts are dropped so that the file never
// grows past `size_limit`. While the file is open, what the kiosk writes to standard output,
// its log lines, goes into it.
class LogFile {
public:
    static constexpr std::uintmax_t size_limit = std::uintmax_t{1} << 20;
    static constexpr std::string_view start_line = "Kiosk started at ";

    // Opens kiosk.log in the first of `folders` where it can be written, creating that folder
    // when it is missing, and writes the start line with `started`, the date and time. Nothing
    // when no folder takes it.
    static std::unique_ptr<LogFile> open(const std::vector<std::filesystem::path>& folders,
                                         std::string_view started);
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile();

    const std::filesystem::path& path() const { return path_; }

private:
    LogFile(std::filesystem::path path, std::ofstream file);

    std::filesystem::path path_;
    std::ofstream file_;
    std::streambuf* standard_output_;
};

// For a kiosk whose standard output goes nowhere: its log file in the folder it reads its data
// file from, or, where that takes no file, in the user's own folder for the kiosk. Nothing when
// standard output goes somewhere.
std::unique_ptr<LogFile> log_file_if_no_output();

}  // namespace kiosk
