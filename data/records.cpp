#include "data/records.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

#include "data/text.h"

namespace kiosk {

Records::Records(std::string utf8_text) : text_(std::move(utf8_text)) {
    const auto line_feeds = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n'));
    const auto returns = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\r'));
    fields_.reserve(std::max(line_feeds, returns) + 1);

    // Lines end at LF, CR LF or CR.
    const std::size_t length = text_.size();
    std::size_t begin = 0;
    while (begin < length) {
        std::size_t end = begin;
        while (end < length && text_[end] != '\n' && text_[end] != '\r') {
            ++end;
        }
        add_line(begin, end);
        begin = end + 1;
        if (end + 1 < length && text_[end] == '\r' && text_[end + 1] == '\n') {
            ++begin;
        }
    }
    fields_.shrink_to_fit();

    if (fields_.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("the data file holds too many records");
    }
    index_ = MatchIndex(fields_.size());
    for (std::uint32_t record = 0; record < fields_.size(); ++record) {
        const Key key = key_of(record);
        index_.add(hash_of(key), record, [&](std::uint32_t earlier) { return key_of(earlier) == key; });
    }
}

void Records::add_line(std::size_t begin, std::size_t end) {
    const std::string_view line = text::trim(slice(begin, end));
    if (line.empty()) {
        return;
    }
    const std::size_t first = line.find(',');
    const std::size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
    const std::size_t third = second == std::string_view::npos ? second : line.find(',', second + 1);
    if (third == std::string_view::npos) {
        return;
    }
    const auto offset = static_cast<std::size_t>(line.data() - text_.data());
    fields_.push_back(
        {offset, offset + first, offset + second, offset + third, offset + line.size()});
}

std::string_view Records::slice(std::size_t begin, std::size_t end) const {
    return std::string_view(text_).substr(begin, end - begin);
}

DataEntry Records::operator[](std::size_t index) const {
    const Fields& f = fields_.at(index);
    return {std::string(slice(f.begin, f.first_comma)),
            std::string(slice(f.first_comma + 1, f.second_comma)),
            std::string(slice(f.second_comma + 1, f.third_comma)),
            std::string(slice(f.third_comma + 1, f.end))};
}

Records::Key Records::key_for(std::string_view name, std::string_view country) {
    return {text::to_lower(text::trim(name)), text::to_lower(text::trim(country))};
}

Records::Key Records::key_of(std::uint32_t record) const {
    const Fields& f = fields_[record];
    return key_for(slice(f.begin, f.first_comma), slice(f.first_comma + 1, f.second_comma));
}

std::uint64_t Records::hash_of(const Key& key) {
    const std::hash<std::string> hash;
    return hash(key.name) * 0x9E3779B97F4A7C15ULL ^ hash(key.country);
}

std::optional<std::string> Records::find_match(std::string_view name,
                                               std::string_view country) const {
    const Key key = key_for(name, country);
    const auto record =
        index_.find(hash_of(key), [&](std::uint32_t candidate) { return key_of(candidate) == key; });
    if (!record) {
        return std::nullopt;
    }
    const Fields& f = fields_[*record];
    return std::string(slice(f.third_comma + 1, f.end));
}

}  // namespace kiosk
