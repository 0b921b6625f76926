#include "app/log.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <mutex>

namespace kiosk {
namespace {

// The code point of the UTF-8 sequence at `at` and its length; a length of 0 for a byte that
// starts none.
struct CodePoint {
    char32_t value = 0;
    std::size_t length = 0;
};
CodePoint code_point_at(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    if ((byte >= 0x80 && byte < 0xC2) || byte > 0xF4 || at + length > text.size()) {
        return {};
    }
    char32_t value = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        value = (value << 6) | (next & 0x3F);
    }
    constexpr std::array<char32_t, 4> least = {0, 0x80, 0x800, 0x10000};
    if (value < least[length - 1] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {};
    }
    return {value, length};
}

// Control characters, and those that change the direction of text, join or hide it, or end a
// line or paragraph.
bool escaped(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB);
}

}  // namespace

std::string as_logged(std::string_view line) {
    std::string shown;
    shown.reserve(line.size());
    for (std::size_t at = 0; at < line.size();) {
        const CodePoint c = code_point_at(line, at);
        char escape[8];
        if (c.length == 0) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(line[at]));
            shown += escape;
            ++at;
            continue;
        }
        if (escaped(c.value)) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c.value));
            shown += escape;
        } else {
            shown.append(line.substr(at, c.length));
        }
        at += c.length;
    }
    return shown;
}

void log_line(std::string_view line) {
    const std::string shown = as_logged(line);
    // The room's connection logs from a thread of its own: lines never mix.
    static std::mutex one_line_at_a_time;
    const std::lock_guard lock(one_line_at_a_time);
    std::cout << shown << std::endl;
}

}  // namespace kiosk
