#include "data/text.h"

#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <iterator>
#include <optional>
#include <random>

namespace kiosk::text {
namespace {

struct Utf8Case {
    const char* what;
    std::string bytes;
    bool valid;
};

TEST(Utf8Validation, AcceptsWellFormedAndRejectsEveryMalformedShape) {
    const Utf8Case cases[] = {
        {"empty", "", true},
        {"ascii with NUL", std::string("a\0b", 3), true},
        {"two bytes", "Zo\xC3\xAB", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "a",
         true},
        {"lone continuation", "\x80", false},
        {"overlong two bytes", "\xC0\xAF", false},
        {"overlong C1", "\xC1\xBF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"overlong four bytes", "\xF0\x80\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"F5 lead", "\xF5\x80\x80\x80", false},
        {"truncated at end", "ab\xE2\x82", false},
        {"truncated before ascii",
         "\xC3"
         "a",
         false},
        {"Latin-1 e acute", "caf\xE9", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.what;
    }
}

// The first malformed byte as ICU finds it, one sequence at a time.
std::optional<std::size_t> first_invalid_by_icu(const std::string& bytes) {
    const auto* text = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(text, i, length, c);
        if (c < 0) {
            return static_cast<std::size_t>(start);
        }
    }
    return std::nullopt;
}

// Long texts are checked many bytes at a time; a bad byte must be found wherever it falls, and
// a sequence split between two blocks must count as whole.
TEST(Utf8Validation, FindsTheFirstBadByteWhereverItFallsInALongText) {
    const std::string pieces[] = {"a",
                                  "kamer ",
                                  ",",
                                  "\xC3\xAB",
                                  "\xC4\xB0",
                                  "\xCE\xA3",
                                  "\xE2\x82\xAC",
                                  "\xF0\x9F\x98\x80",
                                  "\xC3",
                                  "\xAB",
                                  "\xC0\xAF",
                                  "\xED\xA0\x80",
                                  "\xF4\x90\x80\x80",
                                  "\xE9",
                                  "\xFF",
                                  std::string(1, '\0')};
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const std::size_t target = random() % 300;
        // Mostly well-formed text, with now and then one of the malformed pieces.
        while (text.size() < target) {
            const std::size_t piece =
                random() % 40 == 0 ? random() % std::size(pieces) : random() % 8;
            text += pieces[piece];
        }
        EXPECT_EQ(first_invalid_utf8(text), first_invalid_by_icu(text))
            << testing::PrintToString(text);
    }
}

TEST(Windows1252, EachByteBecomesTheCharacterWindowsGivesIt) {
    const std::pair<std::string, std::string> bytes_and_characters[] = {
        {"caf\xE9", "café"},
        {"\xC3\xAB", "Ã«"},  // UTF-8 read as Windows-1252
        {"\xA0\xFF", "\xC2\xA0ÿ"},
        {"\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E", "€‚ƒ„…†‡ˆ‰Š‹ŒŽ"},
        {"\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F", "‘’“”•–—˜™š›œžŸ"},
        // The five unassigned bytes stay the control characters of their number.
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [bytes, characters] : bytes_and_characters) {
        EXPECT_EQ(std::string(windows1252_to_utf8(bytes)), characters)
            << testing::PrintToString(bytes);
    }
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        const std::string decoded(windows1252_to_utf8(std::string(1, static_cast<char>(byte))));
        EXPECT_EQ(decoded == "\xC2" + std::string(1, static_cast<char>(byte)),
                  unassigned_in_windows1252(static_cast<unsigned char>(byte)))
            << byte;
    }
}

TEST(Trim, RemovesUnicodeWhiteSpaceAndTheSeparatorControls) {
    const std::pair<std::string, std::string> cases[] = {
        {"  Anna  ", "Anna"},
        {"\t\n\v\f\rAnna\r\n", "Anna"},
        {"\xC2\xA0"
         "Anna"
         "\xE3\x80\x80",
         "Anna"},  // no-break and ideographic space
        {"\xE2\x80\xA8"
         "Anna"
         "\xE2\x80\xA9",
         "Anna"},  // line and paragraph separators
        {"\xC2\x85"
         "Anna"
         "\xE1\x9A\x80",
         "Anna"},  // next line, Ogham space mark
        {"\x1C\x1D"
         "Anna"
         "\x1E\x1F",
         "Anna"},
        {"Anna de Vries", "Anna de Vries"},  // inner spaces stay
        {"\xE2\x80\x8B"
         "Anna",
         "\xE2\x80\x8B"
         "Anna"},                                              // zero width space is no white space
        {std::string("\0Anna", 5), std::string("\0Anna", 5)},  // NUL is no white space
        {"   ", ""},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(trim(input), expected) << input;
    }
}

TEST(Lower, FollowsTheUnicodeDefaultFullMappingInEveryLocale) {
    const std::pair<std::string, std::string> cases[] = {
        {"ANNA de VRIES", "anna de vries"},
        {"\xC4\xB0ZM\xC4\xB0R", "i\xCC\x87zmi\xCC\x87r"},  // İZMİR: i with combining dot
        {"I", "i"},                                        // dotless only in Turkish
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // ΟΔΟΣ: final ς
        {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},  // ΣΑ: Σ inside a word is σ
        {"STRA\xC3\x9F"
         "E",
         "stra\xC3\x9F"
         "e"},                         // ß stays
        {"\xE1\xBA\x9E", "\xC3\x9F"},  // capital ẞ becomes ß
        {"\xE2\x84\xAA", "k"},         // Kelvin sign
        {"\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90",
         "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
        {"\xF0\x9F\x98\x80 A", "\xF0\x9F\x98\x80 a"},  // emoji unchanged
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},      // Deseret beyond U+FFFF
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(to_lower(input), expected) << input;
    }
}

}  // namespace
}  // namespace kiosk::text
