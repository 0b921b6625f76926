// Arbitrary bytes as the data file: its reader, its check and the match rule must neither crash
// nor disagree with the rule as written: the first record in file order whose trimmed,
// lower-cased name and country equal the trimmed, lower-cased input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// The toolkit hands the kiosk valid UTF-8 only; other bytes are taken as Windows-1252, as the
// file is.
std::string as_input(std::string_view bytes) {
    if (kiosk::text::is_valid_utf8(bytes)) {
        return std::string(bytes);
    }
    const BulkString utf8 = kiosk::text::windows1252_to_utf8(bytes);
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
    return 0;
}
