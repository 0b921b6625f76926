#include "data/records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

#include "data/text.h"

namespace kiosk {

Records::Records(BulkString utf8_text) : text_(std::move(utf8_text)) {
    split_lines();
    if (fields_.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("the data file holds too many records");
    }
    build_index();
}

void Records::split_lines() {
    const auto line_feeds = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n'));
    const auto returns = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\r'));
    fields_.reserve(std::max(line_feeds, returns) + 1);

    // Lines end at LF, CR LF or CR. The next LF and the next CR are each looked for once,
    // so that a file of only one kind of line end is not scanned again for the other per line.
    const std::size_t length = text_.size();
    const auto next = [&](char line_end, std::size_t from) {
        const void* found = std::memchr(text_.data() + from, line_end, length - from);
        return found == nullptr
                   ? length
                   : static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
    };
    std::size_t next_line_feed = next('\n', 0);
    std::size_t next_return = next('\r', 0);
    std::size_t begin = 0;
    while (begin < length) {
        if (next_line_feed < begin) {
            next_line_feed = next('\n', begin);
        }
        if (next_return < begin) {
            next_return = next('\r', begin);
        }
        const std::size_t end = std::min(next_line_feed, next_return);
        add_line(begin, end);
        begin = end + 1;
        if (end == next_return && begin == next_line_feed) {
            ++begin;
        }
    }
    fields_.shrink_to_fit();
}

void Records::build_index() {
    index_ = MatchIndex(fields_.size());
    // Hashes are computed a batch ahead so that the index's memory is fetched in parallel.
    constexpr std::uint32_t batch = 16;
    std::array<Key, batch> keys;
    std::array<std::uint64_t, batch> hashes{};
    Key earlier_key;
    const auto count = static_cast<std::uint32_t>(fields_.size());
    for (std::uint32_t first = 0; first < count; first += batch) {
        const std::uint32_t end = std::min(count, first + batch);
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
                key_of(earlier, earlier_key);
                return earlier_key == keys[record - first];
            });
        }
    }
}

void Records::add_line(std::size_t begin, std::size_t end) {
    const std::string_view line = text::trim(std::string_view(text_).substr(begin, end - begin));
    if (line.empty()) {
        return;
    }
    const std::size_t first = line.find(',');
    const std::size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
    const std::size_t third =
        second == std::string_view::npos ? second : line.find(',', second + 1);
    if (third == std::string_view::npos) {
        return;
    }
    if (line.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("a line of the data file is too long");
    }
    fields_.push_back({static_cast<std::size_t>(line.data() - text_.data()),
                       static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(second),
                       static_cast<std::uint32_t>(third), static_cast<std::uint32_t>(line.size())});
}

std::string_view Records::slice(const Fields& record, std::uint32_t from, std::uint32_t to) const {
    return std::string_view(text_).substr(record.begin + from, to - from);
}

DataEntry Records::operator[](std::size_t index) const {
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
    return hash(key.name) * 0x9E3779B97F4A7C15ULL ^ hash(key.country);
}

std::optional<std::string> Records::find_match(std::string_view name,
                                               std::string_view country) const {
    Key key;
    key_for(text::trim(name), text::trim(country), key);
    Key other;
    const auto record = index_.find(hash_of(key), [&](std::uint32_t candidate) {
        key_of(candidate, other);
        return other == key;
    });
    if (!record) {
        return std::nullopt;
    }
    const Fields& f = fields_[*record];
    return std::string(slice(f, f.third_comma + 1, f.end));
}

}  // namespace kiosk
