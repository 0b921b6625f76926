#include "check/data_check.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "data/data_file.h"
#include "data/lines.h"
#include "data/records.h"
#include "data/text.h"

namespace kiosk {
namespace {

bool is_continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t character_count(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return !is_continuation_byte(c); }));
}

std::string quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

std::string hex_bytes(std::string_view bytes) {
    std::string hex;
    for (const char c : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%s%02X", hex.empty() ? "" : " ",
                      static_cast<unsigned char>(c));
        hex += digits;
    }
    return hex;
}

// The line of `text` that holds `offset`, counted from 1, and the column of `offset` in it, in
// characters from 1: UTF-8 characters, or single bytes when `bytes_are_characters`.
std::pair<std::size_t, std::size_t> place_of(std::string_view text, std::size_t offset,
                                             bool bytes_are_characters) {
    std::size_t line = 0;
    std::size_t line_begin = 0;
    for_each_line(text, [&](std::size_t begin, std::size_t /*end*/) {
        if (begin <= offset) {
            ++line;
            line_begin = begin;
        }
    });
    const std::string_view before = text.substr(line_begin, offset - line_begin);
    return {line, (bytes_are_characters ? before.size() : character_count(before)) + 1};
}

// The first letter saved as UTF-8 in a file the kiosk reads as Windows-1252, which shows as two
// or more characters: the file mixes the two encodings.
std::optional<Finding> first_utf8_in_windows1252(std::string_view bytes) {
    const auto offset = text::first_multibyte_utf8(bytes);
    if (!offset) {
        return std::nullopt;
    }
    std::size_t end = *offset + 1;
    while (end < bytes.size() && is_continuation_byte(bytes[end])) {
        ++end;
    }
    const std::string_view sequence = bytes.substr(*offset, end - *offset);
    const auto [line, column] = place_of(bytes, *offset, true);
    return Finding{line, column,
                   "holds UTF-8 (bytes " + hex_bytes(sequence) +
                       ") in a file the kiosk reads as latin-1 (Windows-1252): it shows " +
                       quoted(std::string_view(text::windows1252_to_utf8(sequence))) +
                       " here; save the whole file in one encoding"};
}

// The first of the five bytes Windows-1252 leaves unassigned in `line`, read as Windows-1252:
// each shows as an invisible control character.
std::optional<Finding> first_unassigned_byte(std::string_view line, std::size_t number) {
    std::size_t column = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (is_continuation_byte(line[i])) {
            continue;
        }
        ++column;
        // Decoded, each is the two-byte form of the control character of its own number.
        const auto byte = static_cast<unsigned char>(i + 1 < line.size() ? line[i + 1] : 0);
        if (static_cast<unsigned char>(line[i]) == 0xC2 && text::unassigned_in_windows1252(byte)) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", byte);
            return Finding{number, column,
                           std::string("byte ") + hex +
                               " has no character in Windows-1252: the kiosk shows an invisible "
                               "control character here"};
        }
    }
    return std::nullopt;
}

class RecordChecker {
public:
    RecordChecker(const Records& records, std::vector<Finding>& findings)
        : records_(records), findings_(findings) {}

    // Checks the line `number`, which is `trimmed` once trimmed.
    void check_line(std::size_t number, std::string_view trimmed) {
        if (trimmed.empty()) {
            return;
        }
        if (!record_commas(trimmed)) {
            const auto fields = std::count(trimmed.begin(), trimmed.end(), ',') + 1;
            std::string message = "skipped: " + std::to_string(fields) +
                                  (fields == 1 ? " field" : " fields") +
                                  ", a record needs name, country, city and result";
            if (trimmed.find(';') != std::string_view::npos) {
                message +=
                    "; its semicolons are how a spreadsheet in a Dutch or German locale "
                    "saves CSV, but the kiosk splits at commas only";
            }
            add(number, std::move(message));
            return;
        }
        const std::size_t index = record_lines_.size();
        record_lines_.push_back(number);
        const DataEntry entry = records_[index];
        const bool name_present = check_key_field(number, "name", entry.name);
        const bool country_present = check_key_field(number, "country", entry.country);
        if (name_present && country_present) {
            const auto first = records_.find_record(entry.name, entry.country);
            if (first && *first != index) {
                add(number, "never found: line " + std::to_string(record_lines_[*first]) +
                                " has the same name and country");
            }
        }
        check_quotes(number, entry);
        if (text::trim(entry.result).empty()) {
            add(number, "empty result: the popup shows no text");
        } else if (const auto length = character_count(entry.result);
                   length > comfortable_result_length) {
            // Streamed, the words stay whole in the program, as Debian's spelling check reads it.
            std::ostringstream message;
            message << "result of " << length << " characters; more than "
                    << comfortable_result_length << " do not fit the popup comfortably";
            add(number, message.str());
        }
    }

private:
    // Reports white space around a name or country, or none at all; false for none.
    bool check_key_field(std::size_t number, const char* what, std::string_view field) {
        const std::string_view trimmed = text::trim(field);
        if (trimmed.empty()) {
            add(number, std::string("empty ") + what +
                            ": never found, since the kiosk refuses an empty field");
            return false;
        }
        if (trimmed.size() != field.size()) {
            add(number, std::string(what) + " " + quoted(field) +
                            " has white space around it, which the kiosk ignores");
        }
        return true;
    }

    // Reports the fields a spreadsheet wrapped in double quotes; the kiosk keeps the quotes.
    void check_quotes(std::size_t number, const DataEntry& entry) {
        const std::pair<const char*, const std::string*> fields[] = {{"name", &entry.name},
                                                                     {"country", &entry.country},
                                                                     {"city", &entry.city},
                                                                     {"result", &entry.result}};
        std::string quoted_fields;
        for (const auto& [what, field] : fields) {
            const std::string_view trimmed = text::trim(*field);
            if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"') {
                quoted_fields += (quoted_fields.empty() ? "" : ", ") + std::string(what);
            }
        }
        if (!quoted_fields.empty()) {
            add(number, "wrapped in double quotes, as a spreadsheet saves them: " + quoted_fields +
                            "; the kiosk keeps the quotes, which no player types");
        }
    }

    void add(std::size_t line, std::string message) {
        findings_.push_back({line, std::nullopt, std::move(message)});
    }

    const Records& records_;
    std::vector<Finding>& findings_;
    std::vector<std::size_t> record_lines_;  // the line of each record, by index
};

}  // namespace

DataCheck check_data_file(BulkString bytes) {
    DataCheck check;
    // Found in the bytes before they become the text, so that a large file is never held twice;
    // it counts only when the file is read as Windows-1252.
    std::optional<Finding> utf8_in_windows1252 = first_utf8_in_windows1252(bytes);
    DecodedDataFile decoded = decode_data_file(std::move(bytes));
    check.encoding = decoded.encoding;
    const bool windows1252 = check.encoding == "latin-1";
    if (windows1252 && utf8_in_windows1252) {
        check.findings.push_back(std::move(*utf8_in_windows1252));
    }
    if (decoded.first_replaced) {
        const auto [line, column] = place_of(decoded.text, *decoded.first_replaced, false);
        check.findings.push_back({line, column,
                                  "not valid UTF-16 (half of a character): the kiosk shows the "
                                  "replacement character \"\xEF\xBF\xBD\" here"});
    }
    if (decoded.byte_order_mark_dropped) {
        check.findings.push_back(
            {1, std::nullopt, "starts with a byte-order mark, which the kiosk drops"});
    }
    const Records records{std::move(decoded.text)};
    check.record_count = records.size();

    RecordChecker checker(records, check.findings);
    std::size_t number = 0;
    const std::string_view text = records.text();
    for_each_line(text, [&](std::size_t begin, std::size_t end) {
        const std::string_view line = text.substr(begin, end - begin);
        ++number;
        if (windows1252) {
            if (auto finding = first_unassigned_byte(line, number)) {
                check.findings.push_back(std::move(*finding));
            }
        }
        checker.check_line(number, text::trim(line));
    });
    if (records.empty()) {
        check.findings.push_back(
            {0, std::nullopt, "no records: the kiosk starts with a warning and finds nothing"});
    }
    std::stable_sort(check.findings.begin(), check.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return check;
}

}  // namespace kiosk
