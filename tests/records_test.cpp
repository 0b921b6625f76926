#include "data/records.h"

#include "app/indexed_records.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kiosk {
namespace {

std::vector<DataEntry> entries_of(const Records& records) {
    std::vector<DataEntry> entries;
    for (std::size_t i = 0; i < records.size(); ++i) {
        entries.push_back(records[i]);
    }
    return entries;
}

struct ParseCase {
    const char* what;
    std::string text;
    std::vector<DataEntry> expected;
};

TEST(Records, ParseLinesIntoFieldsByTheFileRules) {
    const ParseCase cases[] = {
        {"LF", "a,b,c,d\ne,f,g,h\n", {{"a", "b", "c", "d"}, {"e", "f", "g", "h"}}},
        {"CR LF", "a,b,c,d\r\ne,f,g,h", {{"a", "b", "c", "d"}, {"e", "f", "g", "h"}}},
        {"CR", "a,b,c,d\re,f,g,h\r", {{"a", "b", "c", "d"}, {"e", "f", "g", "h"}}},
        {"blank lines and LF CR",
         "\n\na,b,c,d\n\re,f,g,h\n\n",
         {{"a", "b", "c", "d"}, {"e", "f", "g", "h"}}},
        {"lines are trimmed",
         " \t\x1F"
         "a,b,c,d \xC2\xA0\n",
         {{"a", "b", "c", "d"}}},
        {"fields are not trimmed",
         "Anna , Nederland, Utrecht, Ga naar kamer 3",
         {{"Anna ", " Nederland", " Utrecht", " Ga naar kamer 3"}}},
        {"commas in the result", "a,b,c,d,e,,f", {{"a", "b", "c", "d,e,,f"}}},
        {"empty result", "a,b,c,", {{"a", "b", "c", ""}}},
        {"empty fields count", ",,,", {{"", "", "", ""}}},
        {"short lines skipped", "a,b,c\na,b\nname\na,b,c,d", {{"a", "b", "c", "d"}}},
        {"a header is a record",
         "name,country,city,result\n",
         {{"name", "country", "city", "result"}}},
        {"duplicates kept", "a,b,c,1\na,b,c,2", {{"a", "b", "c", "1"}, {"a", "b", "c", "2"}}},
        {"no line end at all", "a,b,c,d", {{"a", "b", "c", "d"}}},
        {"nothing", "", {}},
        {"white space only", " \n\t\r\n", {}},
        {"vertical tab is no line end", "a,b,c,d\ve,f,g,h", {{"a", "b", "c", "d\ve,f,g,h"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(entries_of(Records(BulkString(c.text))), c.expected) << c.what;
    }
}

struct MatchCase {
    const char* what;
    std::string name;
    std::string country;
    std::optional<std::string> expected;
};

TEST(Records, FindMatchIgnoresCaseAndTakesTheFirstRecordInFileOrder) {
    const Records records(
        "Anna,Nederland,Utrecht,eerste\n"
        "ANNA,NEDERLAND,Delft,tweede\n"
        "Jan , Nederland,Amsterdam, met spatie\n"
        "\xC4\xB0pek,T\xC3\xBCrkiye,\xC4\xB0zmir,turks\n"
        "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3,\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1,x,"
        "grieks\n"
        "Stra\xC3\x9F"
        "e,Duitsland,x,\n"
        "\xF0\x9F\x98\x80,Emoji,x,lach\n"
        "Zo\xC3\xAB,Nederland,x,zoe\n");
    const MatchCase cases[] = {
        {"exact", "Anna", "Nederland", "eerste"},
        {"other case: still the first record", "anna", "NEDERLAND", "eerste"},
        {"spaces around the record's fields", "jan", "nederland", " met spatie"},
        {"Turkish capital I with dot", "i\xCC\x87pek", "t\xC3\xBCrkiye", "turks"},
        {"typed in capitals", "\xC4\xB0PEK", "T\xC3\x9CRKIYE", "turks"},
        {"plain I is not I with dot", "IPEK", "T\xC3\x9CRKIYE", std::nullopt},
        {"final sigma", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82",
         "\xCE\x95\xCE\x9B\xCE\x9B\xCE\x86\xCE\x94\xCE\x91", "grieks"},
        {"sharp s is not ss", "STRASSE", "Duitsland", std::nullopt},
        {"empty result is a hit",
         "STRA\xC3\x9F"
         "E",
         "duitsland", ""},
        {"emoji", "\xF0\x9F\x98\x80", "emoji", "lach"},
        {"no accent folding", "Zoe", "Nederland", std::nullopt},
        {"no prefix match", "Ann", "Nederland", std::nullopt},
        {"city takes no part", "Anna", "Utrecht", std::nullopt},
        {"miss", "Niemand", "Nergensland", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(records.find_match(c.name, c.country), c.expected) << c.what;
    }
}

TEST(Records, ManyRecordsKeepTheFirstOfEachKey) {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += "Naam" + std::to_string(i % 5000) + ",Land,Stad," + std::to_string(i) + "\n";
    }
    const Records records{BulkString(text)};
    ASSERT_EQ(records.size(), 20000U);
    for (int i = 0; i < 5000; i += 499) {
        EXPECT_EQ(records.find_match("naam" + std::to_string(i), "LAND"), std::to_string(i));
    }
    EXPECT_EQ(records.find_match("Naam5000", "Land"), std::nullopt);
}

// A lookup table sized to the number of keys alone is full at these counts, and a miss in it
// would search forever: the kiosk would freeze on the first wrong name.
TEST(Records, HitAndMissAtEveryPowerOfTwoOfDistinctRecords) {
    for (std::size_t distinct = 1; distinct <= 4096; distinct *= 2) {
        std::string text;
        for (std::size_t i = 0; i < distinct; ++i) {
            text += "Naam" + std::to_string(i) + ",Land,Stad," + std::to_string(i) + "\n";
        }
        const Records records{BulkString(text)};
        const std::string last = std::to_string(distinct - 1);
        EXPECT_EQ(records.find_match("naam" + last, "land"), last) << distinct << " records";
        EXPECT_EQ(records.find_match("Niemand", "Nergensland"), std::nullopt)
            << distinct << " records";
        EXPECT_EQ(records.find_match("Naam0", "Elders"), std::nullopt) << distinct << " records";
    }
}

TEST(Records, IndexedLaterCountsAtOnceAndFindsOnlyOnceIndexed) {
    Records records(BulkString("a,b,c,1\nA,B,c,2\nshort\n"), Records::Indexing::later);
    EXPECT_EQ(records.size(), 2U);
    EXPECT_THROW(records.find_match("a", "b"), std::logic_error);
    records.build_index();
    EXPECT_EQ(records.find_match("A", "b"), "1");
}

// The records are counted sixty-four bytes at a time and split line by line; both must agree
// wherever a line end or a comma falls in a block, and with every kind of line end.
TEST(Records, CountAndSplitAgreeWhereverLineEndsAndCommasFall) {
    const std::string lines =
        "a,b,c,d\n"
        "e,f,g\r\n"  // three fields: no record
        "h,i,j,k\r"  // a lone CR ends a line
        ",,,\r\n"    // four empty fields
        "\n\n"
        " , , , \n"                     // white space around empty fields
        "x\xC2\xA0,\xE2\x80\x83y,z,\n"  // non-ASCII white space in the fields
        "l,m,n,o";                      // no line end at the end
    const std::size_t records_in_lines = 6;
    for (std::size_t shift = 0; shift < 130; ++shift) {
        const std::string text = std::string(shift, 'x') + lines;
        Records counted(BulkString(text), Records::Indexing::later);
        EXPECT_EQ(counted.size(), records_in_lines) << "shifted by " << shift;
        counted.build_index();  // splitting throws when it finds another number of records
        EXPECT_EQ(counted[counted.size() - 1].result, "o") << "shifted by " << shift;
    }
}

TEST(IndexedRecords, CountAtOnceAndAnswerOnceIndexed) {
    IndexedRecords records(
        Records(BulkString("a,b,c,1\nA,B,c,2\nshort\n"), Records::Indexing::later));
    EXPECT_EQ(records.size(), 2U);
    EXPECT_EQ(records.get().find_match("A", "b"), "1");
    EXPECT_EQ(records.get()[1].result, "2");
    EXPECT_EQ(IndexedRecords().get().find_match("a", "b"), std::nullopt);
}

TEST(Records, EmptyRecordsMatchNothing) {
    EXPECT_EQ(Records().find_match("a", "b"), std::nullopt);
    EXPECT_EQ(Records(BulkString("a,b,c\n")).find_match("a", "b"), std::nullopt);
}

}  // namespace
}  // namespace kiosk
