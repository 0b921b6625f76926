#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_entry.h"
#include "data/match_index.h"

namespace kiosk {

// The records of the data file, in file order. The file's text is kept once and each record
// is a set of offsets into it, so a large file costs little more than its own size.
class Records {
public:
    Records() = default;
    // Takes the data file's text, valid UTF-8, and keeps every line of four or more fields.
    explicit Records(std::string utf8_text);

    std::size_t size() const { return fields_.size(); }
    bool empty() const { return fields_.empty(); }
    DataEntry operator[](std::size_t index) const;

    // The result of the first record whose name and country equal `name` and `country` once
    // both sides are trimmed and lower-cased; nothing when no record does.
    std::optional<std::string> find_match(std::string_view name, std::string_view country) const;

private:
    // Offsets into the text: the line runs from `begin` to `end`, fields split at the commas.
    struct Fields {
        std::size_t begin;
        std::size_t first_comma;
        std::size_t second_comma;
        std::size_t third_comma;
        std::size_t end;
    };
    struct Key {
        std::string name;
        std::string country;
        bool operator==(const Key&) const = default;
    };

    void add_line(std::size_t begin, std::size_t end);
    std::string_view slice(std::size_t begin, std::size_t end) const;
    Key key_of(std::uint32_t record) const;
    static Key key_for(std::string_view name, std::string_view country);
    static std::uint64_t hash_of(const Key& key);

    std::string text_;
    std::vector<Fields> fields_;
    MatchIndex index_;
};

}  // namespace kiosk
