#include "data/data_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "temp_folder.h"

namespace kiosk {
namespace {

using testing::TempFolder;

struct Loaded {
    DataFileLoad load;
    std::vector<std::string> log;
};

Loaded load(const std::filesystem::path& path) {
    Loaded loaded;
    loaded.load =
        read_data_file(path, [&](const std::string& line) { loaded.log.push_back(line); });
    return loaded;
}

Loaded survey(const std::filesystem::path& path, std::size_t piece_size) {
    Loaded loaded;
    loaded.load = survey_data_file(
        path, [&](const std::string& line) { loaded.log.push_back(line); }, piece_size);
    return loaded;
}

std::vector<DataEntry> entries(Records& records) {
    records.build_index();
    std::vector<DataEntry> all;
    for (std::size_t i = 0; i < records.size(); ++i) {
        all.push_back(records[i]);
    }
    return all;
}

const std::vector<std::string> utf8_log = {"Successfully opened file with encoding: utf-8"};
const std::vector<std::string> latin1_log = {"Successfully opened file with encoding: utf-8",
                                             "Failed to decode with utf-8, trying next encoding",
                                             "Successfully opened file with encoding: latin-1"};

struct FileCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> log;
    std::vector<DataEntry> records;
};

TEST(DataFile, DecodesUtf8ElseLatin1AndLogsEachAttemptInOrder) {
    const FileCase cases[] = {
        {"UTF-8",
         "Zo\xC3\xAB,Nederland,Leiden,kamer 2\n",
         utf8_log,
         {{"Zo\xC3\xAB", "Nederland", "Leiden", "kamer 2"}}},
        {"byte-order mark dropped",
         "\xEF\xBB\xBF"
         "Anna,NL,x,y\r\n",
         utf8_log,
         {{"Anna", "NL", "x", "y"}}},
        {"only the leading mark is dropped",
         "a,b,c,d\n\xEF\xBB\xBF"
         "e,f,g,h",
         utf8_log,
         {{"a", "b", "c", "d"},
          {"\xEF\xBB\xBF"
           "e",
           "f", "g", "h"}}},
        {"one bad byte makes the whole file Latin-1",
         "Zo\xC3\xAB,Nederland,x,y\nRen\xE9,Frankrijk,x,y\n",
         latin1_log,
         {{"Zo\xC3\x83\xC2\xAB", "Nederland", "x", "y"}, {"Ren\xC3\xA9", "Frankrijk", "x", "y"}}},
        {"a Latin-1 mark is no byte-order mark",
         "\xEF\xBB\xBF\xFF,b,c,d",
         latin1_log,
         {{"\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xBF", "b", "c", "d"}}},
        {"no Latin-1 record is kept twice",
         "a,b,c,\xE9\n",
         latin1_log,
         {{"a", "b", "c", "\xC3\xA9"}}},
        {"empty file", "", utf8_log, {}},
        {"only short lines", "a,b,c\nd,e\n", utf8_log, {}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const Loaded loaded = load(folder.write("in.txt", c.bytes));
        EXPECT_EQ(loaded.log, c.log) << c.what;
        EXPECT_FALSE(loaded.load.error) << c.what;
        std::vector<DataEntry> records;
        for (std::size_t i = 0; i < loaded.load.records.size(); ++i) {
            records.push_back(loaded.load.records[i]);
        }
        EXPECT_EQ(records, c.records) << c.what;
    }
}

// Files whose characters, line ends and commas fall on every edge of small pieces.
const std::string surveyed_files[] = {
    "",
    "a,b,c,d",
    "a,b,c,d\n",
    "Zo\xC3\xAB,Nederland,Leiden,kamer 2\r\nJo,B\xE2\x82\xAC,\xF0\x9F\x98\x80,x\ry,z,w,v\n",
    "\xEF\xBB\xBF"
    "Anna,NL,x,y\r\n,,,\n,,\r\n\r\n",
    "Ren\xE9,Frankrijk,x,y\n",   // Latin-1
    "a,b,c,d\n\xE2\x82",         // cut short at the end
    "a,b,\xE0\x80\x80,d\n",      // overlong
    "a,b,\xED\xA0\x80,d\n",      // surrogate
    "a,b,\xF4\x90\x80\x80,d\n",  // past U+10FFFF
    "a,b,\xC3\xC3\xAB,d\n",      // a lead where a continuation belongs
    "\xF0\x9F\x98\x80\xF0\x9F\x98\x80,\xC4\xB0,\xCE\xA3,d\n\xF0\x9F\x98",
    std::string(70, ',') + "\n" + std::string(130, 'x') + ",\xC3\xA9,b,c\r\n" +
        std::string(64, '\r') + "p,q,r,s",
};

TEST(DataFile, SurveyLoadsAsTheReadWhereverItsPiecesEnd) {
    for (const std::string& bytes : surveyed_files) {
        TempFolder folder;
        const auto path = folder.write("in.txt", bytes);
        Loaded read = load(path);
        const std::vector<DataEntry> read_entries = entries(read.load.records);
        for (const std::size_t piece_size : {1, 2, 3, 4, 5, 7, 64, 65, 1 << 20}) {
            SCOPED_TRACE(::testing::Message() << "piece " << piece_size << " of " << bytes);
            Loaded surveyed = survey(path, piece_size);
            EXPECT_EQ(surveyed.log, read.log);
            EXPECT_EQ(surveyed.load.error, read.load.error);
            EXPECT_EQ(surveyed.load.records.size(), read.load.records.size());
            EXPECT_EQ(entries(surveyed.load.records), read_entries);
        }
    }
}

TEST(DataFile, SurveyedFileChangedBeforeItsTextIsReadGivesWhatItThenHolds) {
    const std::string counted = "a,b,c,1\nd,e,f,2\n";
    const std::string overwritten = "Ren\xE9,F,x,1\ng,h,i,2\nj,k,l,3\n";
    TempFolder folder;
    const auto path = folder.write("in.txt", counted);

    Loaded surveyed = survey(path, 4);
    folder.write("in.txt", overwritten);  // in place, as cp does
    EXPECT_EQ(surveyed.load.records.size(), 2U);
    Loaded read = load(path);
    EXPECT_EQ(entries(surveyed.load.records), entries(read.load.records));
    EXPECT_EQ(surveyed.load.records.size(), 3U);

    surveyed = survey(path, 4);
    folder.write("in.txt", "");
    EXPECT_TRUE(entries(surveyed.load.records).empty());

    // A file put in its place keeps the one that was counted.
    folder.write("in.txt", counted);
    surveyed = survey(path, 4);
    std::filesystem::rename(folder.write("new.txt", overwritten), path);
    EXPECT_EQ(entries(surveyed.load.records),
              (std::vector<DataEntry>{{"a", "b", "c", "1"}, {"d", "e", "f", "2"}}));
}

TEST(DataFile, MissingFileIsReportedBeforeAnyEncodingIsTried) {
    TempFolder folder;
    const auto path = folder.path() / "in.txt";
    const Loaded loaded = load(path);
    EXPECT_TRUE(loaded.log.empty());
    EXPECT_EQ(loaded.load.error, "Input file not found at: " + path.string());
    EXPECT_TRUE(loaded.load.records.empty());
}

TEST(DataFile, FolderInPlaceOfTheFileIsAnErrorWithTheSystemsText) {
    TempFolder folder;
    const auto path = folder.path() / "in.txt";
    std::filesystem::create_directory(path);
    const Loaded loaded = load(path);
    EXPECT_TRUE(loaded.log.empty());
    EXPECT_EQ(loaded.load.error, "Error loading data: Is a directory");
}

}  // namespace
}  // namespace kiosk
