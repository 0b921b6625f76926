#pragma once

#include <bit>
#include <string>
#include <string_view>

namespace kiosk::testing {

// A data file as Windows saves "Unicode" text: a byte-order mark, then `text` in UTF-16 of the
// byte order `order`. `text` may hold what is no character, such as half of a surrogate pair.
inline std::string utf16_file(std::u16string_view text, std::endian order) {
    std::string bytes = order == std::endian::little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += order == std::endian::little ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

}  // namespace kiosk::testing
