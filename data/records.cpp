/*
 * Keeps the data file's text in one string and serves records and lookups from offsets into it.
 * Construction counts the records; splitting then fills `fields_`, and indexing fills `index_`
 * from those. A lookup builds a trimmed, lower-cased key, hashes it and confirms each candidate by
 * comparing keys rebuilt from the text, so no keys are stored here. Reading a record needs the
 * split and a lookup needs the index.
 */
#include "data/records.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <stdexcept>

#include "data/lines.h"
#include "data/text.h"

namespace kiosk {

Records::Records(BulkString utf8_text, Indexing indexing)
    : text_(std::move(utf8_text)), count_(record_count(text_)) {
    // Record numbers go to the index as 32-bit values, so the count has to fit in one.
    if (count_ >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("the data file holds too many records");
    }
    // Both flags start out true so that an empty set made without a text passes the readers'
    // checks; with a text the work is still to be done.
    split_ = false;
    indexed_ = false;
    // Only a text of 4 GiB and more can hold a line too long for a record's offsets: it is split
    // at once, so that such a line fails the load.
    if (indexing == Indexing::now || text_.size() > std::numeric_limits<std::uint32_t>::max()) {
        split_lines();
    }
    if (indexing == Indexing::now) {
        build_index();
    }
}

void Records::split_lines() {
    fields_.reserve(count_);
    for_each_line(text_, [this](std::size_t begin, std::size_t end) { add_line(begin, end); });
    // `size()` has already reported `count_`, so a different number here would let callers ask for
    // records that are not there.
    if (fields_.size() != count_) {
        throw std::logic_error("the records were counted and split differently");
    }
    split_ = true;
}

void Records::build_index() {
    if (indexed_) {
        return;
    }
    // The constructor may have split a very large text already; a second split would append its
    // records again.
    if (!split_) {
        split_lines();
    }
    index_ = MatchIndex(fields_.size());
    // Hashes are computed a batch ahead so that the index's memory is fetched in parallel.
    constexpr std::uint32_t batch = 16;
    std::array<Key, batch> keys;
    std::array<std::uint64_t, batch> hashes{};
    Key earlier_key;
    const auto count = static_cast<std::uint32_t>(fields_.size());
    for (std::uint32_t first = 0; first < count; first += batch) {
        const std::uint32_t end = std::min(count, first + batch);
        // With 40 records the batches are 0 to 15, 16 to 31 and 32 to 39; `min` cuts the last one
        // short.
        for (std::uint32_t record = first; record < end; ++record) {
            key_of(record, keys[record - first]);
            hashes[record - first] = hash_of(keys[record - first]);
            index_.prefetch(hashes[record - first]);
        }
        for (std::uint32_t record = first; record < end; ++record) {
            index_.add(hashes[record - first], record, [&](std::uint32_t earlier) {
                // Duplicates are mostly spelt alike and then need no lower-casing.
                if (match_fields(earlier) == match_fields(record)) {
                    return true;
                }
                // The spelling differs, but "Ann" and "ANN" still share a key, so the lower-cased
                // forms decide.
                key_of(earlier, earlier_key);
                return earlier_key == keys[record - first];
            });
        }
    }
    // Set last: if a step above throws, lookups stay refused and a new call starts with a fresh
    // index.
    indexed_ = true;
}

void Records::add_line(std::size_t begin, std::size_t end) {
    const std::string_view line = text::trim(std::string_view(text_).substr(begin, end - begin));
    if (line.empty()) {
        return;
    }
    const auto commas = record_commas(line);
    // Lines without a record's commas are dropped silently. `record_count` has to leave out the
    // same lines, or `split_lines` throws.
    if (!commas) {
        return;
    }
    if (line.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("a line of the data file is too long");
    }
    // `trim` returns a view into `text_`, so the pointer difference is the trimmed line's offset
    // there. For "Ann,FR,x,ok" the other numbers are 3, 6, 8 and 11.
    fields_.push_back(
        {static_cast<std::size_t>(line.data() - text_.data()),
         static_cast<std::uint32_t>(commas->first), static_cast<std::uint32_t>(commas->second),
         static_cast<std::uint32_t>(commas->third), static_cast<std::uint32_t>(line.size())});
}

std::string_view Records::slice(const Fields& record, std::uint32_t from, std::uint32_t to) const {
    return std::string_view(text_).substr(record.begin + from, to - from);
}

DataEntry Records::operator[](std::size_t index) const {
    if (!split_) {
        throw std::logic_error("records read before they were indexed");
    }
    // `at` throws std::out_of_range for an index past the last record.
    const Fields& f = fields_.at(index);
    return {std::string(slice(f, 0, f.first_comma)),
            std::string(slice(f, f.first_comma + 1, f.second_comma)),
            std::string(slice(f, f.second_comma + 1, f.third_comma)),
            std::string(slice(f, f.third_comma + 1, f.end))};
}

void Records::key_for(std::string_view name, std::string_view country, Key& key) {
    text::lower_into(name, key.name);
    text::lower_into(country, key.country);
}

std::pair<std::string_view, std::string_view> Records::match_fields(std::uint32_t record) const {
    const Fields& f = fields_[record];
    return {text::trim(slice(f, 0, f.first_comma)),
            text::trim(slice(f, f.first_comma + 1, f.second_comma))};
}

void Records::key_of(std::uint32_t record, Key& key) const {
    const auto [name, country] = match_fields(record);
    key_for(name, country, key);
}

std::uint64_t Records::hash_of(const Key& key) {
    const std::hash<std::string> hash;
    // Only the name's hash is multiplied. With a plain XOR, swapping name and country would give
    // the same hash, and equal ones would give 0.
    return hash(key.name) * 0x9E3779B97F4A7C15ULL ^ hash(key.country);
}

std::optional<std::size_t> Records::find_record(std::string_view name,
                                                std::string_view country) const {
    if (!indexed_) {
        throw std::logic_error("records looked up before they were indexed");
    }
    Key key;
    key_for(text::trim(name), text::trim(country), key);
    Key other;
    return index_.find(hash_of(key), [&](std::uint32_t candidate) {
        key_of(candidate, other);
        return other == key;
    });
}

std::optional<std::string> Records::find_match(std::string_view name,
                                               std::string_view country) const {
    const auto record = find_record(name, country);
    if (!record) {
        return std::nullopt;
    }
    const Fields& f = fields_[*record];
    // The result runs to the end of the line, so a comma after `third_comma` stays part of it.
    return std::string(slice(f, f.third_comma + 1, f.end));
}

}  // namespace kiosk
