/*
 * Checks, converts, trims and lower-cases text for code that works in UTF-8. Both searches for a
 * byte offset rest on `sequence_length`, which judges one multi-byte sequence. The two converters
 * build UTF-8 from Windows-1252 and UTF-16 bytes. Trimming and lower-casing settle plain ASCII
 * cases themselves and turn to ICU for the rest, where a text above INT32_MAX bytes throws. The
 * case map, opened on first use, is the only state kept between calls.
 */
#include "data/text.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace kiosk::text {
namespace {

// `char` may be signed, and a byte such as 0xC3 would then be negative and pass as ASCII without
// the cast.
bool is_ascii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ICU counts lengths in 32 bits.
int32_t icu_length(std::string_view utf8) {
    if (utf8.size() > static_cast<std::size_t>(INT32_MAX)) {
        throw std::length_error("a text of " + std::to_string(utf8.size()) + " bytes is too long");
    }
    return static_cast<int32_t>(utf8.size());
}

// ASCII is decided here because 0x1C to 0x1F lack the White_Space property and ICU would keep
// them. A negative value, which ICU's macros give for malformed bytes, is not trimmed.
bool is_trimmed_away(UChar32 c) {
    if (c < 0x80) {
        return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1C && c <= 0x1F);
    }
    return u_isUWhiteSpace(c);
}

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

const UCaseMap* root_case_map() {
    // Initialised once, even when several threads call at the same time. If opening throws, the
    // static stays unset and the next call tries again.
    static const std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UCaseMap, CaseMapCloser> opened(ucasemap_open("root", 0, &status));
        if (U_FAILURE(status)) {
            throw std::runtime_error(std::string("cannot open Unicode case mapping: ") +
                                     u_errorName(status));
        }
        return opened;
    }();
    return map.get();
}

// The length of the valid UTF-8 sequence that starts at `p`, whose first byte is not ASCII; 0
// when none does. Second-byte ranges exclude overlong forms, surrogates and values past
// U+10FFFF.
std::ptrdiff_t sequence_length(const unsigned char* p, const unsigned char* end) {
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    int continuation = 0;
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, so they end in the last branch with
    // stray continuation bytes and 0xF5 and above.
    if (*p >= 0xC2 && *p <= 0xDF) {
        continuation = 1;
    } else if (*p >= 0xE0 && *p <= 0xEF) {
        continuation = 2;
        // E0 9F BF would encode U+07FF, which fits in two bytes; ED A0 80 would be U+D800, the
        // first surrogate.
        low = *p == 0xE0 ? 0xA0 : 0x80;
        high = *p == 0xED ? 0x9F : 0xBF;
    } else if (*p >= 0xF0 && *p <= 0xF4) {
        continuation = 3;
        // F0 8F BF BF would encode U+FFFF, which fits in three bytes; F4 90 80 80 would be
        // U+110000, past the last code point.
        low = *p == 0xF0 ? 0x90 : 0x80;
        high = *p == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first so that no byte at or after `end` is read. With E2 82 at the
    // very end, two bytes are left and two continuations are wanted, so the sequence counts as cut
    // off.
    if (end - p <= continuation || p[1] < low || p[1] > high) {
        return 0;
    }
    for (int i = 2; i <= continuation; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return 0;
        }
    }
    return continuation + 1;
}

}  // namespace

std::optional<std::size_t> first_invalid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const begin = p;
    const auto* const end = p + bytes.size();
    while (p < end) {
        // ASCII is skipped eight bytes at a time; other sequences are checked one by one.
        while (end - p >= 8) {
            // Copied rather than read through a cast pointer, because `p` need not be aligned for
            // a 64-bit word.
            std::uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            // Keeps the top bit of each byte, set only outside ASCII. If the third byte is the
            // first such one, a little-endian count of trailing zeros gives 23, and 23 / 8 moves
            // `p` on by 2.
            const std::uint64_t high_bits = word & 0x8080808080808080ULL;
            if (high_bits != 0) {
                // The first byte in memory is the word's lowest on a little-endian machine.
                p += (std::endian::native == std::endian::little ? std::countr_zero(high_bits)
                                                                 : std::countl_zero(high_bits)) /
                     8;
                break;
            }
            p += 8;
        }
        if (p == end) {
            break;
        }
        // Reached for the last few ASCII bytes, too few to fill a word.
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const std::ptrdiff_t length = sequence_length(p, end);
        if (length == 0) {
            return static_cast<std::size_t>(p - begin);
        }
        p += length;
    }
    return std::nullopt;
}

std::optional<std::size_t> first_multibyte_utf8(std::string_view bytes) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    // Moves by single bytes because the text need not be valid UTF-8: bad bytes are passed over.
    // In E9 20 C3 A9, E9 lacks its continuation bytes, and the answer is 2.
    for (const auto* p = begin; p < end; ++p) {
        if (*p >= 0x80 && sequence_length(p, end) != 0) {
            return static_cast<std::size_t>(p - begin);
        }
    }
    return std::nullopt;
}

bool is_valid_utf8(std::string_view bytes) {
    return !first_invalid_utf8(bytes);
}

// These are the entries that `block_80_9f` maps to their own number; the two lists have to agree.
bool unassigned_in_windows1252(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

BulkString windows1252_to_utf8(std::string_view bytes) {
    // The characters of 0x80 to 0x9F; the unassigned five keep their own number.
    static constexpr char16_t block_80_9f[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    const auto code_point = [](unsigned char byte) -> char32_t {
        return byte >= 0x80 && byte <= 0x9F ? block_80_9f[byte - 0x80] : byte;
    };
    // Three bytes are the most needed, as the table holds 16-bit values and other bytes stay below
    // 0x100.
    const auto encoded_length = [](char32_t c) -> std::size_t {
        return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    };
    // The first pass only adds up lengths, so that the result is allocated once and a large file
    // is not copied again as it grows.
    std::size_t length = 0;
    for (const char c : bytes) {
        length += encoded_length(code_point(static_cast<unsigned char>(c)));
    }
    BulkString utf8;
    utf8.reserve(length);
    for (const char c : bytes) {
        const char32_t point = code_point(static_cast<unsigned char>(c));
        switch (encoded_length(point)) {
            case 1:
                utf8.push_back(c);
                break;
            case 2:
                utf8.push_back(static_cast<char>(0xC0 | (point >> 6)));
                utf8.push_back(static_cast<char>(0x80 | (point & 0x3F)));
                break;
            default:
                // Byte 0x80 becomes U+20AC, written as E2 82 AC.
                utf8.push_back(static_cast<char>(0xE0 | (point >> 12)));
                utf8.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
                utf8.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        }
    }
    return utf8;
}

Utf16Text utf16_to_utf8(std::string_view bytes, std::endian order) {
    // Needs two bytes from `i` on. The unsigned casts keep a byte above 0x7F from spreading its
    // sign into the other half.
    const auto unit_at = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(order == std::endian::little ? first | second << 8
                                                                  : first << 8 | second);
    };
    Utf16Text text;
    // A unit takes at most three bytes, and a surrogate pair takes four for its two units, so this
    // covers all whole units.
    text.utf8.reserve(bytes.size() / 2 * 3);
    const auto append = [&](UChar32 c) {
        uint8_t encoded[U8_MAX_LENGTH];
        int32_t length = 0;
        U8_APPEND_UNSAFE(encoded, length, c);
        text.utf8.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
    };
    const auto replace = [&] {
        if (!text.first_replaced) {
            // Taken before appending, so the offset points at the first byte of the replacement
            // itself.
            text.first_replaced = text.utf8.size();
        }
        append(0xFFFD);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = unit_at(i);
        if (!U16_IS_SURROGATE(unit)) {
            append(unit);
        } else if (U16_IS_SURROGATE_LEAD(unit) && i + 3 < bytes.size() &&
                   U16_IS_TRAIL(unit_at(i + 2))) {
            // The bytes 3D D8 00 DE in little-endian order are D83D and DE00, which make U+1F600.
            // The extra step passes the second unit, since the loop's own step covers only one.
            append(U16_GET_SUPPLEMENTARY(unit, unit_at(i + 2)));
            i += 2;
        } else {
            // Only this unit is replaced; whatever follows a lone lead is decoded on its own in
            // the next round.
            replace();  // half of a pair
        }
    }
    if (i < bytes.size()) {
        replace();  // half of a unit
    }
    return text;
}

std::string_view trim(std::string_view utf8) {
    const auto kept = [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && !is_trimmed_away(static_cast<UChar32>(c));
    };
    // Nothing can be cut when both ends are ASCII characters to keep. Returning before
    // `icu_length` also lets such a text be longer than ICU could count.
    if (!utf8.empty() && kept(utf8.front()) && kept(utf8.back())) {
        return utf8;
    }
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = icu_length(utf8);
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c = 0;
        U8_NEXT(s, next, length, c);
        if (!is_trimmed_away(c)) {
            break;
        }
        // `begin` moves only past a character known to be cut. A text of white space alone leaves
        // `begin` at `length`, and the result is empty.
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c = 0;
        // Stepping back stops at `begin`, so the two scans cannot cross.
        U8_PREV(s, begin, previous, c);
        if (!is_trimmed_away(c)) {
            break;
        }
        end = previous;
    }
    return utf8.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

std::string to_lower(std::string_view utf8) {
    std::string lower;
    lower_into(utf8, lower);
    return lower;
}

void lower_into(std::string_view utf8, std::string& lower) {
    // The copy is folded in place when it is ASCII and otherwise sizes the buffer for ICU. `utf8`
    // must not view `lower`, which is written while `utf8` is read.
    lower.assign(utf8);
    if (is_ascii(utf8)) {
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return;
    }
    // Lower-casing can lengthen a text (İ becomes i and a combining dot); ICU says by how much.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // ICU does nothing when handed a status that already holds a failure, so each attempt
        // needs a new one.
        UErrorCode status = U_ZERO_ERROR;
        const int32_t needed =
            ucasemap_utf8ToLower(root_case_map(), lower.data(), icu_length(lower), utf8.data(),
                                 icu_length(utf8), &status);
        // `needed` is the full length even when the buffer was too small. İ has two bytes and its
        // lower case three, so the first attempt overflows and the second fits.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            lower.resize(static_cast<std::size_t>(needed));
            continue;
        }
        // A result that fills the buffer exactly yields only a warning about the missing
        // terminator, which is no failure; the string keeps its own.
        if (U_FAILURE(status)) {
            throw std::runtime_error(std::string("cannot lower-case text: ") + u_errorName(status));
        }
        // The result can also be shorter than the input, and the rest of the copy has to go.
        lower.resize(static_cast<std::size_t>(needed));
        return;
    }
    throw std::runtime_error("cannot lower-case text: the result kept growing");
}

}  // namespace kiosk::text
