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

struct DecodedDataFile {
    BulkString text;  // UTF-8
    // "utf-16" for a file that starts with its byte-order mark; else "utf-8", or "latin-1"
    // (read as Windows-1252) when the file is not valid UTF-8.
    const char* encoding;
    bool byte_order_mark_dropped;  // of a UTF-8 file
    // In a UTF-16 file, where `text` first shows U+FFFD for what was no character.
    std::optional<std::size_t> first_replaced;
};

// The data file's text from its bytes: UTF-16 of the order its byte-order mark gives; UTF-8
// without a leading byte-order mark; or else the bytes read as Windows-1252, the "latin-1" of
// Windows editors.
DecodedDataFile decode_data_file(BulkString bytes);

// Reads the data file as UTF-16 when it starts with that byte-order mark, else as UTF-8, or as
// "latin-1" (Windows-1252) when it is not valid UTF-8, writing each encoding tried to `log`.
DataFileLoad read_data_file(const std::filesystem::path& file_path,
                            const std::function<void(const std::string&)>& log,
                            Records::Indexing indexing = Records::Indexing::now);

}  // namespace kiosk
