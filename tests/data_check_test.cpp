#include "check/data_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kiosk {
namespace {

// A finding as a test expects it: where, and a phrase its message must hold.
struct Expected {
    std::size_t line;
    std::optional<std::size_t> column;
    std::string phrase;
};

struct CheckCase {
    const char* what;
    std::string bytes;
    std::string encoding;
    std::size_t records;
    std::vector<Expected> findings;
};

TEST(DataCheck, ReportsEachKindOfFindingAtItsLine) {
    const std::string long_result(601, 'x');
    const std::string fitting_result = std::string(300, 'x') + std::string(150, '\0') + "é";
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
        {"first byte that is not UTF-8, counted in characters",
         "a,b,c,d\ré,Belgi\xEB\xEB,x,y\n",
         "latin-1",
         2,
         {{2, 8, "latin-1 (Windows-1252) and shows \"ëë\" here"}}},
        {"Windows-1252 letters are no finding, its unassigned bytes are",
         "\x8Aimon,Nederland,x,\x93kamer\x94 \x80"
         "5\n"
         "a,b,c,d\x81"
         "e\x9D\n",
         "latin-1",
         2,
         {{1, 1, "(bytes 8A)"}, {2, 8, "byte 81 has no character in Windows-1252"}}},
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
        {"truncated sequence at the end",
         "a,b,c,d\nx,y,z,\xE2\x82",
         "latin-1",
         2,
         {{2, 7, "(bytes E2 82)"}}},
    };
    for (const auto& c : cases) {
        const DataCheck check = check_data_file(BulkString(c.bytes));
        EXPECT_EQ(check.encoding, c.encoding) << c.what;
        EXPECT_EQ(check.record_count, c.records) << c.what;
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
        EXPECT_EQ(check.findings.size(), c.findings.size()) << c.what;
    }
}

}  // namespace
}  // namespace kiosk
