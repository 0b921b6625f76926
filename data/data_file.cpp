#include "data/data_file.h"

#include <exception>
#include <utility>

#include "data/text.h"
#include "platform/input_file.h"
#include "platform/path_text.h"

namespace kiosk {
namespace {

constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";
constexpr std::string_view little_endian_mark = "\xFF\xFE";
constexpr std::string_view big_endian_mark = "\xFE\xFF";

std::string opened_line(std::string_view encoding) {
    return "Successfully opened file with encoding: " + std::string(encoding);
}

}  // namespace

DecodedDataFile decode_data_file(BulkString bytes) {
    // Notepad's "Unicode" and PowerShell's files start with a byte-order mark of UTF-16.
    for (const auto& [mark, order] : {std::pair{little_endian_mark, std::endian::little},
                                      std::pair{big_endian_mark, std::endian::big}}) {
        if (bytes.starts_with(mark)) {
            text::Utf16Text text =
                text::utf16_to_utf8(std::string_view(bytes).substr(mark.size()), order);
            return {std::move(text.utf8), "utf-16", false, text.first_replaced};
        }
    }
    if (!text::is_valid_utf8(bytes)) {
        // "latin-1" is what operators and their tools call the file; Windows editors mean
        // Windows-1252 by it, whose letters and punctuation at 0x80 to 0x9F Latin-1 lacks.
        return {text::windows1252_to_utf8(bytes), "latin-1", false, std::nullopt};
    }
    // Editors on Windows start UTF-8 files with a byte-order mark; no player can type it.
    const bool byte_order_mark_dropped = bytes.starts_with(utf8_mark);
    if (byte_order_mark_dropped) {
        bytes.erase(0, utf8_mark.size());
    }
    return {std::move(bytes), "utf-8", byte_order_mark_dropped, std::nullopt};
}

DataFileLoad read_data_file(const std::filesystem::path& file_path,
                            const std::function<void(const std::string&)>& log,
                            Records::Indexing indexing) {
    try {
        // A UTF-16 file is known by its first bytes, so the lines of the encodings tried come
        // once the file has been read.
        DecodedDataFile decoded = decode_data_file(InputFile(file_path).read_all());
        if (decoded.encoding == std::string_view("latin-1")) {
            log(opened_line("utf-8"));
            log("Failed to decode with utf-8, trying next encoding");
        }
        log(opened_line(decoded.encoding));
        return {Records(std::move(decoded.text), indexing), std::nullopt};
    } catch (const FileError& error) {
        if (error.not_found()) {
            return {{}, "Input file not found at: " + path_utf8(file_path)};
        }
        return {{}, "Error loading data: " + std::string(error.what())};
    } catch (const std::exception& error) {
        return {{}, "Error loading data: " + std::string(error.what())};
    }
}

}  // namespace kiosk
