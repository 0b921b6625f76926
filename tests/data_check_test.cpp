/*
 * Runs check_data_file over a table of byte strings and compares the encoding, the record count
 * and the findings with what each row expects. Expected findings are looked up one by one by line,
 * column and phrase. The order of the lines and the total number are checked afterwards, so a
 * finding that no row foresaw fails the test too. A new kind of finding needs only a new row.
 */
#include "check/data_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "utf16_file.h"

namespace kiosk {
namespace {

using testing::utf16_file;

// A finding as a test expects it: where, and a phrase its message must hold.
struct Expected {
    std::size_t line;
    // Counted from 1, in bytes for the Windows-1252 rows and in 16-bit units for UTF-16. In
    // "Anna,Belgi\xC3\xAB" the byte C3 is the eleventh. Left empty, it demands that the finding
    // has no column either, since the two optionals are compared.
    std::optional<std::size_t> column;
    // Only a part of the message, so wording around it can change without breaking the row.
    std::string phrase;
};

struct CheckCase {
    const char* what;
    std::string bytes;
    std::string encoding;
    // Counts records that can never be found as well: the row with repeated keys expects 5, though
    // two of its records are hidden by earlier ones.
    std::size_t records;
    // The complete list, since its size is compared too; an empty one means that the check must
    // find nothing.
    std::vector<Expected> findings;
};

TEST(DataCheck, ReportsEachKindOfFindingAtItsLine) {
    const std::string long_result(601, 'x');
    // 300 + 150 + 1 = 451 characters, which must bring no finding, while the 601 above must. The
    // zero characters come from the count constructor because a string made from a plain literal
    // would end at the first of them.
    const std::string fitting_result = std::string(300, 'x') + std::string(150, '\0') + "é";
    // Some literals are split after a \x escape because the escape takes in every hex digit that
    // follows: "\x81e" would be read as one number, not as a byte and the letter e.
    const CheckCase cases[] = {
        {"clean",
         "Anna,Nederland,Utrecht,Kamer 3\r\nJan,Nederland,Delft,Kamer 4\r\n",
         "utf-8",
         2,
         {}},
        {"blank and white-space lines are no findings", "\n  \t\na,b,c,d\n\n", "utf-8", 1, {}},
        {"short lines",
         "a,b,c,d\nJan Jansen,Nederland\n\nalleen\n",
         "utf-8",
         1,
         {{2, {}, "skipped: 2 fields"}, {4, {}, "skipped: 1 field,"}}},
        {"a key the match rule sees twice, CR line ends",
         "Anna,Nederland,x,1\rJan,Nederland,x,2\r ANNA,nederland,x,3\rİlker,Türkiye,x,4\r"
         "i̇lker,TÜRKIYE,x,5",
         "utf-8",
         5,
         {{3, {}, "never found: line 1 has the same name and country"},
          {5, {}, "never found: line 4 has"}}},
        {"white space around name and country",
         "Anna ,\xC2\xA0Nederland,x,1\nJan,Nederland ,x,2",
         "utf-8",
         2,
         {{1, {}, "name \"Anna \" has white space"},
          {1, {}, "country \"\xC2\xA0Nederland\" has white space"},
          {2, {}, "country \"Nederland \" has white space"}}},
        {"spaces around a name and country that an earlier record has",
         "Anna,Nederland,x,1\n Anna , Nederland\t,x,2",
         "utf-8",
         2,
         {{2, {}, "name \"Anna \" has white space"},
          {2, {}, "country \" Nederland\t\" has white space"},
          {2, {}, "never found: line 1 has the same name and country"}}},
        {"empty name or country",
         ",Nederland,x,1\nJan, ,x,2",
         "utf-8",
         2,
         {{1, {}, "empty name"}, {2, {}, "empty country"}}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "a,b,c,d\n",
         "utf-8",
         1,
         {{1, {}, "byte-order mark"}}},
        {"empty and long results",
         "a,b,c,\nd,e,f,  \ng,h,i," + long_result + "\nj,k,l," + fitting_result,
         "utf-8",
         4,
         {{1, {}, "empty result"}, {2, {}, "empty result"}, {3, {}, "601 characters"}}},
        {"no records", "kop\n", "utf-8", 0, {{0, {}, "no records"}, {1, {}, "skipped"}}},
        {"a file saved as \"ANSI\" on purpose is clean",
         "Ren\xE9,Belgi\xEB,x,\x93kamer\x94 \x80"
         "5 \x96 \xC3\n",
         "latin-1",
         1,
         {}},
        {"a letter saved as UTF-8 in a Windows-1252 file, counted in bytes",
         "Ren\xE9,Belgi\xEB,x,y\rAnna,Belgi\xC3\xAB,x,y\n",
         "latin-1",
         2,
         {{2, 11,
           "holds UTF-8 (bytes C3 AB) in a file the kiosk reads as latin-1 "
           "(Windows-1252): it shows \"Ã«\" here"}}},
        {"Windows-1252's unassigned bytes",
         "\x8Aimon,Nederland,x,y\n"
         "a,b,c,d\x81"
         "e\x9D\n",
         "latin-1",
         2,
         {{2, 8, "byte 81 has no character in Windows-1252"}}},
        {"UTF-16", utf16_file(u"Łukasz,Polska,Kraków,😀\r\n", std::endian::little), "utf-16", 1, {}},
        {"UTF-16 with half of a surrogate pair",
         utf16_file(u"a,b,c,d\nx,y\xD83D,z,w", std::endian::big),
         "utf-16",
         2,
         {{2, 4,
           "not valid UTF-16 (half of a character): the kiosk shows the replacement "
           "character \"\uFFFD\" here"}}},
        {"UTF-16 that ends in half of a unit",
         utf16_file(u"a,b,c,d", std::endian::little).substr(0, 15),
         "utf-16",
         1,
         {{1, 7, "not valid UTF-16"}}},
        {"a spreadsheet's semicolons",
         "Anna;Nederland;Utrecht;Kamer 3\nJan;Belgi\xC3\xAB;Gent,Kamer 4\na;b,c,d,e\n",
         "utf-8",
         1,
         {{1,
           {},
           "skipped: 1 field, a record needs name, country, city and result; its "
           "semicolons are how a spreadsheet"},
          {2, {}, "skipped: 2 fields"}}},
        {"a spreadsheet's double quotes",
         "\"Anna\",\"Nederland\",Utrecht,\"Kamer 3\"\nJan,Belgi\xC3\xAB,\"Gent\",Kamer \"4\"\n"
         "\",\",\",\"\n",
         "utf-8",
         3,
         {{1, {}, "double quotes, as a spreadsheet saves them: name, country, result;"},
          {2, {}, "double quotes, as a spreadsheet saves them: city;"}}},
        {"a truncated sequence at the end is no UTF-8 letter",
         "a,b,c,d\nx,y,z,\xE2\x82",
         "latin-1",
         2,
         {}},
    };
    for (const auto& c : cases) {
        const DataCheck check = check_data_file(BulkString(c.bytes));
        EXPECT_EQ(check.encoding, c.encoding) << c.what;
        EXPECT_EQ(check.record_count, c.records) << c.what;
        // Searches all findings for each expected one, so two findings on the same line may come
        // in either order.
        for (const auto& expected : c.findings) {
            const bool found = std::any_of(
                check.findings.begin(), check.findings.end(), [&](const Finding& finding) {
                    return finding.line == expected.line && finding.column == expected.column &&
                           finding.message.find(expected.phrase) != std::string::npos;
                });
            EXPECT_TRUE(found) << c.what << ": no finding at line " << expected.line << " with \""
                               << expected.phrase << "\"";
        }
        std::vector<std::size_t> lines;
        for (const auto& finding : check.findings) {
            lines.push_back(finding.line);
        }
        EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << c.what;
        // Catches surplus findings, which the search above cannot notice.
        EXPECT_EQ(check.findings.size(), c.findings.size()) << c.what;
    }
}

}  // namespace
}  // namespace kiosk
