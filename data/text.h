#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "data/bulk_allocator.h"

namespace kiosk::text {

// Strict UTF-8: overlong forms, surrogates, code points above U+10FFFF and truncated
// sequences are invalid.
bool is_valid_utf8(std::string_view bytes);
// The offset of the first byte that starts no valid UTF-8 sequence; nothing when all is valid.
std::optional<std::size_t> first_invalid_utf8(std::string_view bytes);

// A path as UTF-8, whatever the platform's own form of it (UTF-16 on Windows).
std::string utf8(const std::filesystem::path& path);

// Latin-1 maps each byte to the character of the same number.
BulkString latin1_to_utf8(std::string_view bytes);

// Removes Unicode White_Space and the separators 0x1C to 0x1F from both ends of valid UTF-8.
std::string_view trim(std::string_view utf8);

// The Unicode default full lower-case mapping, the same in every locale.
std::string to_lower(std::string_view utf8);
// The same into `lower`, whose storage is reused.
void lower_into(std::string_view utf8, std::string& lower);

}  // namespace kiosk::text
