#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

namespace kiosk {

// Calls `line(begin, end)` with the offsets of each line of `text`, its line end left out.
// Lines end at LF, CR LF or CR; a text that ends in a line end has no empty line after it.
template <typename LineCallback>
void for_each_line(std::string_view text, LineCallback line) {
    // The next LF and the next CR are each looked for once, so that a file of only one kind
    // of line end is not scanned again for the other per line.
    const std::size_t length = text.size();
    const auto next = [&](char line_end, std::size_t from) {
        const void* found = std::memchr(text.data() + from, line_end, length - from);
        return found == nullptr
                   ? length
                   : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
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
        line(begin, end);
        begin = end + 1;
        if (end == next_return && begin == next_line_feed) {
            ++begin;
        }
    }
}

// The three commas that split a trimmed line into name, country, city and result.
struct RecordCommas {
    std::size_t first;
    std::size_t second;
    std::size_t third;
};

// Nothing when the line has fewer than four fields and so is no record.
inline std::optional<RecordCommas> record_commas(std::string_view line) {
    const std::size_t first = line.find(',');
    const std::size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
    const std::size_t third =
        second == std::string_view::npos ? second : line.find(',', second + 1);
    if (third == std::string_view::npos) {
        return std::nullopt;
    }
    return RecordCommas{first, second, third};
}

}  // namespace kiosk
