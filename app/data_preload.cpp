#include "app/data_preload.h"

#include <system_error>
#include <utility>

namespace kiosk {

std::unique_ptr<DataPreload> DataPreload::start_if_large(std::filesystem::path path,
                                                         std::uintmax_t threshold) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status) ||
        std::filesystem::file_size(path, error) < threshold || error) {
        return nullptr;
    }
    try {
        return std::unique_ptr<DataPreload>(new DataPreload(std::move(path)));
    } catch (const std::system_error&) {
        return nullptr;  // no thread to be had: the file is read in turn
    }
}

DataPreload::DataPreload(std::filesystem::path path)
    : read_(std::async(std::launch::async, [path = std::move(path)] {
          PreloadedData data{path, {}, {}};
          data.load =
              survey_data_file(path, [&](const std::string& line) { data.log.push_back(line); });
          return data;
      })) {}

std::optional<PreloadedData> DataPreload::take(const std::filesystem::path& path) {
    PreloadedData data = read_.get();
    if (data.path != path) {
        return std::nullopt;
    }
    return data;
}

}  // namespace kiosk
