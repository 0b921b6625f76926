#include "app/log_file.h"

#include <ctime>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>

#include "app/resource_location.h"
#include "platform/input_file.h"
#include "platform/known_folders.h"
#include "platform/standard_output.h"

namespace kiosk {
namespace {

// Drops the oldest starts of the log at `path` once it has reached the size limit, keeping the
// newest starts that fill at most half of it, so that trimming is rare.
void drop_oldest_starts(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size < LogFile::size_limit) {
        return;
    }
    const BulkString text = InputFile(path).read_all();
    const std::string marker = "\n" + std::string(LogFile::start_line);
    const std::size_t half = LogFile::size_limit / 2;
    const std::size_t kept_from = text.find(marker, text.size() > half ? text.size() - half : 0);
    const std::string_view kept = kept_from == BulkString::npos
                                      ? std::string_view()
                                      : std::string_view(text).substr(kept_from + 1);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << kept;
}

std::string local_time_now() {
    const std::time_t now = std::time(nullptr);
    char text[32] = "";
    if (const std::tm* local = std::localtime(&now)) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
    }
    return text;
}

}  // namespace

std::unique_ptr<LogFile> LogFile::open(const std::vector<std::filesystem::path>& folders,
                                       std::string_view started) {
    for (const auto& folder : folders) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const auto path = folder / "kiosk.log";
        try {
            drop_oldest_starts(path);
        } catch (const FileError&) {
            // An unreadable log is written over by the next start.
        }
        std::ofstream file(path, std::ios::app);
        if (file << start_line << started << std::endl) {
            return std::unique_ptr<LogFile>(new LogFile(path, std::move(file)));
        }
    }
    return nullptr;
}

LogFile::LogFile(std::filesystem::path path, std::ofstream file)
    : path_(std::move(path)),
      file_(std::move(file)),
      standard_output_(std::cout.rdbuf(file_.rdbuf())) {}

LogFile::~LogFile() {
    std::cout.rdbuf(standard_output_);
}

std::unique_ptr<LogFile> log_file_if_no_output() {
    if (!standard_output_goes_nowhere()) {
        return nullptr;
    }
    std::vector<std::filesystem::path> folders = {current_resource_base().folder};
    if (auto own = user_data_folder()) {
        folders.push_back(std::move(*own));
    }
    return LogFile::open(folders, local_time_now());
}

}  // namespace kiosk
