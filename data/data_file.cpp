#include "data/data_file.h"

#include <cerrno>
#include <exception>

#include "data/input_file.h"
#include "data/text.h"

namespace kiosk {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

std::string opened_line(std::string_view encoding) {
    return "Successfully opened file with encoding: " + std::string(encoding);
}

BulkString decoded_text(BulkString bytes, const std::function<void(const std::string&)>& log) {
    if (text::is_valid_utf8(bytes)) {
        // Editors on Windows start UTF-8 files with a byte-order mark; no player can type it.
        if (bytes.starts_with(byte_order_mark)) {
            bytes.erase(0, byte_order_mark.size());
        }
        return bytes;
    }
    log("Failed to decode with utf-8, trying next encoding");
    log(opened_line("latin-1"));
    return text::latin1_to_utf8(bytes);
}

}  // namespace

DataFileLoad read_data_file(const std::filesystem::path& file_path,
                            const std::function<void(const std::string&)>& log) {
    try {
        InputFile file(file_path);
        log(opened_line("utf-8"));
        return {Records(decoded_text(file.read_all(), log)), std::nullopt};
    } catch (const FileError& error) {
        if (error.error_number() == ENOENT) {
            return {{}, "Input file not found at: " + file_path.string()};
        }
        return {{}, "Error loading data: " + std::string(error.what())};
    } catch (const std::exception& error) {
        return {{}, "Error loading data: " + std::string(error.what())};
    }
}

}  // namespace kiosk
