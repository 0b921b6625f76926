#include "data/data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "data/input_file.h"
#include "data/lines.h"
#include "data/text.h"

namespace kiosk {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

std::string opened_line(std::string_view encoding) {
    return "Successfully opened file with encoding: " + std::string(encoding);
}

void log_fallback_to(std::string_view encoding,
                     const std::function<void(const std::string&)>& log) {
    log("Failed to decode with utf-8, trying next encoding");
    log(opened_line(encoding));
}

// Its Latin-1 text, twice as long at most, still fits the 32-bit offsets of records.
constexpr std::uint64_t largest_surveyed_file = (std::uint64_t{1} << 31) - 1;

// What one pass over the data file's bytes finds: whether they are UTF-8, and the records,
// which are as many in the bytes as in their text in either encoding (only bytes of 0x80 and up
// change, and a byte-order mark holds no comma or line end).
struct Survey {
    bool utf8 = true;
    std::size_t records = 0;
};

Survey survey_bytes(InputFile& file, std::size_t piece_size) {
    constexpr std::size_t longest_unfinished_sequence = 3;
    std::vector<char> buffer(longest_unfinished_sequence + piece_size);
    Survey survey;
    RecordCounter counter;
    std::size_t carried = 0;  // the start of a sequence that the next piece finishes
    for (;;) {
        const std::size_t count = file.read_into(std::span(buffer).subspan(carried, piece_size));
        counter.add(std::string_view(buffer.data() + carried, count));
        const std::string_view bytes(buffer.data(), carried + count);
        const bool last = count < piece_size;
        const std::size_t checked = last ? bytes.size() : text::utf8_complete_prefix(bytes);
        survey.utf8 = survey.utf8 && text::is_valid_utf8(bytes.substr(0, checked));
        carried = bytes.size() - checked;
        std::memmove(buffer.data(), buffer.data() + checked, carried);
        if (last) {
            survey.records = counter.records();
            return survey;
        }
    }
}

// The text of the records read again once they are split. The file may have changed since it
// was surveyed, so it is decoded afresh; one that can no longer be read gives no records.
BulkString read_text_again(InputFile& file) {
    try {
        file.rewind();
        return decode_data_file(file.read_all()).text;
    } catch (const std::exception&) {
        return {};
    }
}

DataFileLoad read_opened_file(InputFile& file, const std::function<void(const std::string&)>& log,
                              Records::Indexing indexing) {
    log(opened_line("utf-8"));
    DecodedDataFile decoded = decode_data_file(file.read_all());
    if (decoded.encoding != std::string_view("utf-8")) {
        log_fallback_to(decoded.encoding, log);
    }
    return {Records(std::move(decoded.text), indexing), std::nullopt};
}

template <typename Load>
DataFileLoad load_or_error(const std::filesystem::path& file_path, const Load& load) {
    try {
        return load();
    } catch (const FileError& error) {
        if (error.error_number() == ENOENT) {
            return {{}, "Input file not found at: " + file_path.string()};
        }
        return {{}, "Error loading data: " + std::string(error.what())};
    } catch (const std::exception& error) {
        return {{}, "Error loading data: " + std::string(error.what())};
    }
}

}  // namespace

DecodedDataFile decode_data_file(BulkString bytes) {
    if (!text::is_valid_utf8(bytes)) {
        return {text::latin1_to_utf8(bytes), "latin-1", false};
    }
    // Editors on Windows start UTF-8 files with a byte-order mark; no player can type it.
    const bool byte_order_mark_dropped = bytes.starts_with(byte_order_mark);
    if (byte_order_mark_dropped) {
        bytes.erase(0, byte_order_mark.size());
    }
    return {std::move(bytes), "utf-8", byte_order_mark_dropped};
}

DataFileLoad read_data_file(const std::filesystem::path& file_path,
                            const std::function<void(const std::string&)>& log,
                            Records::Indexing indexing) {
    return load_or_error(file_path, [&] {
        InputFile file(file_path);
        return read_opened_file(file, log, indexing);
    });
}

DataFileLoad survey_data_file(const std::filesystem::path& file_path,
                              const std::function<void(const std::string&)>& log,
                              std::size_t piece_size) {
    piece_size = std::max<std::size_t>(piece_size, 1);
    return load_or_error(file_path, [&] {
        auto file = std::make_shared<InputFile>(file_path);
        const auto size = file->regular_file_size();
        if (!size || *size > largest_surveyed_file) {
            return read_opened_file(*file, log, Records::Indexing::later);
        }
        log(opened_line("utf-8"));
        const Survey survey = survey_bytes(*file, piece_size);
        if (!survey.utf8) {
            log_fallback_to("latin-1", log);
        }
        return DataFileLoad{Records(survey.records, [file] { return read_text_again(*file); }),
                            std::nullopt};
    });
}

}  // namespace kiosk
