#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// An upper bound of the number of lines of `text`: one more than the LFs or the CRs, whichever
// are more. Counts both in one pass, sixteen bytes at a time where the processor allows.
inline std::size_t line_count_bound(std::string_view text) {
    std::size_t line_feeds = 0;
    std::size_t returns = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Each byte of the two counters counts its column's matches, for at most 255 blocks at a
    // time; then the columns are summed.
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i carriage_return = _mm_set1_epi8('\r');
    const auto sum_columns = [](__m128i counter) {
        const __m128i sums = _mm_sad_epu8(counter, _mm_setzero_si128());
        return static_cast<std::size_t>(_mm_cvtsi128_si32(sums) +
                                        _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    };
    while (i + 16 <= text.size()) {
        __m128i line_feed_counter = _mm_setzero_si128();
        __m128i return_counter = _mm_setzero_si128();
        for (int blocks = 0; blocks < 255 && i + 16 <= text.size(); ++blocks, i += 16) {
            const __m128i block =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            // A match is all ones, -1: subtracting it adds one.
            line_feed_counter = _mm_sub_epi8(line_feed_counter, _mm_cmpeq_epi8(block, line_feed));
            return_counter = _mm_sub_epi8(return_counter, _mm_cmpeq_epi8(block, carriage_return));
        }
        line_feeds += sum_columns(line_feed_counter);
        returns += sum_columns(return_counter);
    }
#endif
    for (; i < text.size(); ++i) {
        line_feeds += text[i] == '\n' ? 1 : 0;
        returns += text[i] == '\r' ? 1 : 0;
    }
    return std::max(line_feeds, returns) + 1;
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
