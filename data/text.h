#pragma once

#include <bit>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bulk_allocator.h"

namespace kiosk::text {

// Strict UTF-8: overlong forms, surrogates, code points above U+10FFFF and truncated
// sequences are invalid.
bool is_valid_utf8(std::string_view bytes);
// The offset of the first byte that starts no valid UTF-8 sequence; nothing when all is valid.
std::optional<std::size_t> first_invalid_utf8(std::string_view bytes);
// The offset of the first valid UTF-8 sequence of two or more bytes: in a file read as
// Windows-1252, a letter saved as UTF-8, which shows as two or more characters.
std::optional<std::size_t> first_multibyte_utf8(std::string_view bytes);

// UTF-16 of the byte order `order`, as Windows saves "Unicode" text, decoded into UTF-8. What is
// no character, half of a surrogate pair or an odd last byte, becomes U+FFFD, the replacement
// character, as Windows' editors show it.
struct Utf16Text {
    BulkString utf8;
    std::optional<std::size_t> first_replaced;  // offset in `utf8` of the first replacement
};
Utf16Text utf16_to_utf8(std::string_view bytes, std::endian order);

// Windows-1252, which Windows editors save as "ANSI" and which the data file's "latin-1" means:
// the bytes 0x80 to 0x9F are the letters and punctuation Windows gives them, every other byte
// the character of the same number. The five bytes Windows leaves unassigned stay the control
// characters of their number.
BulkString windows1252_to_utf8(std::string_view bytes);
// Whether `byte` is one of those five: 0x81, 0x8D, 0x8F, 0x90 or 0x9D.
bool unassigned_in_windows1252(unsigned char byte);

// Removes Unicode White_Space and the separators 0x1C to 0x1F from both ends of valid UTF-8.
std::string_view trim(std::string_view utf8);

// The Unicode default full lower-case mapping, the same in every locale.
std::string to_lower(std::string_view utf8);
// The same into `lower`, whose storage is reused.
void lower_into(std::string_view utf8, std::string& lower);

}  // namespace kiosk::text
