#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "data/byte_masks.h"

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

namespace detail {

// How many bits of `bits` are set, counted up to three: all a record count needs to know, and
// without a branch or a population count instruction, which the base x86-64 lacks.
inline std::size_t set_bits_up_to_three(std::uint64_t bits) {
    std::size_t count = bits != 0 ? 1 : 0;
    bits &= bits - 1;
    count += bits != 0 ? 1 : 0;
    bits &= bits - 1;
    return count + (bits != 0 ? 1 : 0);
}

}  // namespace detail

// Counts the lines, split as for_each_line splits them, that hold three commas or more: the
// records of a data file, since trimming a line never takes a comma. One pass over the text,
// sixty-four bytes at a time where the processor allows, with no work per field.
inline std::size_t record_count(std::string_view text) {
    std::size_t records = 0;
    std::size_t commas_in_line = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 64 <= text.size(); i += 64) {
        std::uint64_t line_ends = 0;
        std::uint64_t commas = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + 16 * part));
            line_ends |= block_bits(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
                                    part);
            commas |= block_bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')), part);
        }
        while (line_ends != 0) {
            const int end = std::countr_zero(line_ends);
            const std::uint64_t before_end = (std::uint64_t{1} << end) - 1;
            commas_in_line += detail::set_bits_up_to_three(commas & before_end);
            records += commas_in_line >= 3 ? 1 : 0;
            commas_in_line = 0;
            commas &= ~before_end << 1;  // the commas after this line end
            line_ends &= line_ends - 1;
        }
        commas_in_line += detail::set_bits_up_to_three(commas);
    }
#endif
    for (; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            records += commas_in_line >= 3 ? 1 : 0;
            commas_in_line = 0;
        } else if (text[i] == ',') {
            ++commas_in_line;
        }
    }
    return records + (commas_in_line >= 3 ? 1 : 0);  // the last line, ended or not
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
