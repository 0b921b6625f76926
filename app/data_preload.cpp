#include "app/data_preload.h"

#include <system_error>
#include <utility>

namespace kiosk {
namespace {

bool is_large_file(const std::filesystem::path& path, std::uintmax_t threshold) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) {
        return false;
    }
    const auto size = std::filesystem::file_size(path, error);
    return !error && size >= threshold;
}

}  // namespace

DataPreload::DataPreload(std::filesystem::path path, std::uintmax_t threshold)
    : path_(std::move(path)) {
    if (!is_large_file(path_, threshold)) {
        return;
    }
    try {
        read_ahead_ = std::async(std::launch::async, [path = path_] {
            ReadAhead read;
            read.load = read_data_file(
                path, [&](const std::string& line) { read.log.push_back(line); },
                Records::Indexing::later);
            return read;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the file is read in turn.
    }
}

DataFileLoad DataPreload::take(const std::function<void(const std::string&)>& log) {
    if (!read_ahead_.valid()) {
        return read_data_file(path_, log, Records::Indexing::later);
    }
    ReadAhead read = read_ahead_.get();
    for (const auto& line : read.log) {
        log(line);
    }
    return std::move(read.load);
}

}  // namespace kiosk
