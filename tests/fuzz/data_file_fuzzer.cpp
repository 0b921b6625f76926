// Arbitrary bytes as the data file: its reader, its check and the match rule must neither crash
// nor disagree with the rule as written: the first record in file order whose trimmed,
// lower-cased name and country equal the trimmed, lower-cased input. Surveyed in pieces, as a
// large file is, the file must load as it does read whole.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/data_check.h"
#include "data/data_file.h"
#include "data/records.h"
#include "data/text.h"

namespace {

using kiosk::BulkString;
using kiosk::Records;

std::pair<std::string, std::string> key_of(std::string_view name, std::string_view country) {
    return {kiosk::text::to_lower(kiosk::text::trim(name)),
            kiosk::text::to_lower(kiosk::text::trim(country))};
}

// The toolkit hands the kiosk valid UTF-8 only; other bytes are taken as Latin-1, as the file is.
std::string as_input(std::string_view bytes) {
    if (kiosk::text::is_valid_utf8(bytes)) {
        return std::string(bytes);
    }
    const BulkString utf8 = kiosk::text::latin1_to_utf8(bytes);
    return std::string(utf8.data(), utf8.size());
}

std::optional<std::size_t> first_by_the_rule(const Records& records, std::string_view name,
                                             std::string_view country) {
    const auto wanted = key_of(name, country);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const kiosk::DataEntry entry = records[i];
        if (key_of(entry.name, entry.country) == wanted) {
            return i;
        }
    }
    return std::nullopt;
}

void expect(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// The file the bytes are written to for the loaders, removed when the fuzzer ends.
class FuzzFile {
public:
    FuzzFile()
        : path_(std::filesystem::temp_directory_path() /
                ("kiosk-fuzz-" + std::to_string(::getpid()) + ".txt")) {}
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;
    ~FuzzFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

    const std::filesystem::path& write(std::string_view bytes) const {
        std::ofstream(path_, std::ios::binary).write(bytes.data(), std::ssize(bytes));
        return path_;
    }

private:
    std::filesystem::path path_;
};

void expect_same_records(Records& surveyed, const Records& read) {
    surveyed.build_index();
    expect(surveyed.size() == read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        expect(surveyed[i] == read[i]);
    }
}

void survey_in_pieces(std::string_view bytes, std::size_t piece_size) {
    static const FuzzFile file;
    const auto& path = file.write(bytes);
    std::vector<std::string> read_log;
    std::vector<std::string> surveyed_log;
    const kiosk::DataFileLoad read =
        kiosk::read_data_file(path, [&](const std::string& line) { read_log.push_back(line); });
    kiosk::DataFileLoad surveyed = kiosk::survey_data_file(
        path, [&](const std::string& line) { surveyed_log.push_back(line); }, piece_size);
    expect(surveyed_log == read_log);
    expect(surveyed.error == read.error);
    expect(surveyed.records.size() == read.records.size());
    expect_same_records(surveyed.records, read.records);
}

void ask(const Records& records, std::string_view name, std::string_view country) {
    const auto found = records.find_record(name, country);
    expect(found == first_by_the_rule(records, name, country));
    const auto result = records.find_match(name, country);
    expect(result.has_value() == found.has_value());
    if (found) {
        expect(*result == records[*found].result);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static_cast<void>(kiosk::check_data_file(BulkString(bytes)));

    kiosk::DecodedDataFile decoded = kiosk::decode_data_file(BulkString(bytes));
    expect(kiosk::text::is_valid_utf8(decoded.text));
    const Records records{BulkString(decoded.text)};
    Records indexed_later(BulkString(decoded.text), Records::Indexing::later);
    indexed_later.build_index();
    expect(indexed_later.size() == records.size());

    // Every record's own name and country, as stored and as a player might type them.
    const std::size_t asked = std::min<std::size_t>(records.size(), 64);
    for (std::size_t i = 0; i < asked; ++i) {
        const kiosk::DataEntry entry = records[i];
        ask(records, entry.name, entry.country);
        ask(indexed_later, kiosk::text::to_lower(entry.name), " " + entry.country + "\t");
    }
    // Pieces of the same bytes as typed input.
    if (size >= 2) {
        const std::size_t cut = data[0] % size;
        const std::size_t end = cut + (data[1] % (size - cut + 1));
        ask(records, as_input(bytes.substr(cut, end - cut)), as_input(bytes.substr(end)));
    }
    survey_in_pieces(bytes, size == 0 ? 1 : 1 + data[size - 1] % 70);
    return 0;
}
