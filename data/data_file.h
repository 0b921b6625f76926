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
    BulkString text;       // UTF-8
    const char* encoding;  // "utf-8", or "latin-1" (read as Windows-1252) when not valid UTF-8
    bool byte_order_mark_dropped;
};

// The data file's text from its bytes: UTF-8 without a leading byte-order mark, or else the
// bytes read as Windows-1252, the "latin-1" of Windows editors.
DecodedDataFile decode_data_file(BulkString bytes);

// Reads the data file as UTF-8, or as "latin-1" (Windows-1252) when it is not valid UTF-8, writing
// each attempt to `log`.
DataFileLoad read_data_file(const std::filesystem::path& file_path,
                            const std::function<void(const std::string&)>& log,
                            Records::Indexing indexing = Records::Indexing::now);

}  // namespace kiosk
