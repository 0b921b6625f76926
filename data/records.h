#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bulk_allocator.h"

#include "data/data_entry.h"
#include "data/match_index.h"

namespace kiosk {

// The records of the data file, in file order. The file's text is kept once and each record
// is a set of offsets into it, so a large file costs little more than its own size.
class Records {
public:
    // Whether a new set of records is indexed for lookups at once or only by `build_index`.
    enum class Indexing { now, later };

    Records() = default;
    // Takes the data file's text, valid UTF-8, and keeps every line of four or more fields.
    explicit Records(BulkString utf8_text, Indexing indexing = Indexing::now);

    // Splits and indexes the records for `find_match`, `find_record` and `operator[]`, which
    // throw std::logic_error before. Kept apart so that a large file's records can be counted
    // and shown before they are split and indexed.
    void build_index();

    // The whole text the records were read from.
    std::string_view text() const { return {text_.data(), text_.size()}; }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    DataEntry operator[](std::size_t index) const;

    // The result of the first record whose name and country equal `name` and `country` once
    // both sides are trimmed and lower-cased; nothing when no record does.
    std::optional<std::string> find_match(std::string_view name, std::string_view country) const;
    // The index of that record.
    std::optional<std::size_t> find_record(std::string_view name, std::string_view country) const;

private:
    // Where a record's line lies in the text: from `begin`, its three field-splitting commas
    // and its end as offsets from `begin`.
    struct Fields {
        std::size_t begin;
        std::uint32_t first_comma;
        std::uint32_t second_comma;
        std::uint32_t third_comma;
        std::uint32_t end;
    };
    // What a record is matched by: its name and country, trimmed and lower-cased.
    struct Key {
        std::string name;
        std::string country;
        bool operator==(const Key&) const = default;
    };

    // Finds the fields of each of the counted records.
    void split_lines();
    // Keeps the line from `begin` to `end` when it is a record.
    void add_line(std::size_t begin, std::size_t end);
    // The part of `record`'s line from offset `from` to offset `to`.
    std::string_view slice(const Fields& record, std::uint32_t from, std::uint32_t to) const;
    // The record's name and country, trimmed but not lower-cased.
    std::pair<std::string_view, std::string_view> match_fields(std::uint32_t record) const;
    void key_of(std::uint32_t record, Key& key) const;
    // The key of a trimmed name and country.
    static void key_for(std::string_view name, std::string_view country, Key& key);
    static std::uint64_t hash_of(const Key& key);

    BulkString text_;
    std::size_t count_ = 0;
    BulkVector<Fields> fields_;
    MatchIndex index_;
    bool split_ = true;
    bool indexed_ = true;
};

}  // namespace kiosk
