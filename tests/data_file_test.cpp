/*
 * Writes byte strings to a temporary file, loads them through read_data_file and compares the log
 * lines and the records with the expected ones. The log matters as much as the records, for it
 * shows which encodings were tried and in what order. Two further tests cover a path that cannot
 * be read, where the error comes back in the result and nothing is logged.
 */
#include "data/data_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "temp_folder.h"
#include "utf16_file.h"

namespace kiosk {
namespace {

using testing::TempFolder;
using testing::utf16_file;

// What one load gave, together with the lines it logged on the way.
struct Loaded {
    DataFileLoad load;
    std::vector<std::string> log;
};

// The callback appends each line as it is reported, so `log` keeps the order of the attempts.
Loaded load(const std::filesystem::path& path) {
    Loaded loaded;
    loaded.load =
        read_data_file(path, [&](const std::string& line) { loaded.log.push_back(line); });
    return loaded;
}

const std::vector<std::string> utf8_log = {"Successfully opened file with encoding: utf-8"};
const std::vector<std::string> utf16_log = {"Successfully opened file with encoding: utf-16"};
// The first line reports success although UTF-8 fails in the end: opening is logged before the
// bytes are decoded. The fallback therefore gives three lines, not two.
const std::vector<std::string> latin1_log = {"Successfully opened file with encoding: utf-8",
                                             "Failed to decode with utf-8, trying next encoding",
                                             "Successfully opened file with encoding: latin-1"};

struct FileCase {
    const char* what;
    std::string bytes;
    // Compared as a whole, so a missing, extra or reordered line fails the row.
    std::vector<std::string> log;
    std::vector<DataEntry> records;
};

TEST(DataFile, DecodesUtf16ByItsMarkElseUtf8ElseWindows1252AndLogsEachAttemptInOrder) {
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
        {"a Windows editor's \"ANSI\" is Windows-1252",
         "\x8Aimon,Nederland,Utrecht,kamer 3 \x96 zoek \x91onder\x92 de lamp \x80"
         "5\r\n",
         latin1_log,
         {{"Šimon", "Nederland", "Utrecht", "kamer 3 – zoek ‘onder’ de lamp €5"}}},
        {"no Latin-1 record is kept twice",
         "a,b,c,\xE9\n",
         latin1_log,
         {{"a", "b", "c", "\xC3\xA9"}}},
        {"UTF-16, as Notepad's \"Unicode\" saves it",
         utf16_file(u"Łukasz,Polska,Kraków,Zoek 😀\r\nİlker,Türkiye,x,—\r\n", std::endian::little),
         utf16_log,
         {{"Łukasz", "Polska", "Kraków", "Zoek 😀"}, {"İlker", "Türkiye", "x", "—"}}},
        {"UTF-16, as Notepad's \"Unicode big endian\" saves it",
         utf16_file(u"Łukasz,Polska,Kraków,Zoek 😀", std::endian::big),
         utf16_log,
         {{"Łukasz", "Polska", "Kraków", "Zoek 😀"}}},
        {"damaged UTF-16: what is no character shows as the replacement character",
         utf16_file(u"a\xDC00,b,c,d\xD83D", std::endian::little) + "x",
         utf16_log,
         {{"a\uFFFD", "b", "c", "d\uFFFD\uFFFD"}}},
        {"empty file", "", utf8_log, {}},
        {"only short lines", "a,b,c\nd,e\n", utf8_log, {}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const Loaded loaded = load(folder.write("in.txt", c.bytes));
        EXPECT_EQ(loaded.log, c.log) << c.what;
        // Holds for the empty file and for one with only short lines as well: having no records is
        // not a load error.
        EXPECT_FALSE(loaded.load.error) << c.what;
        std::vector<DataEntry> records;
        // Copies the records out by index, in file order, so that one comparison covers both their
        // number and their contents.
        for (std::size_t i = 0; i < loaded.load.records.size(); ++i) {
            records.push_back(loaded.load.records[i]);
        }
        EXPECT_EQ(records, c.records) << c.what;
    }
}

TEST(DataFile, MissingFileIsReportedBeforeAnyEncodingIsTried) {
    TempFolder folder;
    const auto path = folder.path() / "in.txt";
    const Loaded loaded = load(path);
    // An empty log shows that the missing file was noticed before the first attempt with an
    // encoding.
    EXPECT_TRUE(loaded.log.empty());
    EXPECT_EQ(loaded.load.error, "Input file not found at: " + path.string());
    EXPECT_TRUE(loaded.load.records.empty());
}

TEST(DataFile, FolderInPlaceOfTheFileIsAnErrorWithTheSystemsText) {
    TempFolder folder;
    const auto path = folder.path() / "in.txt";
    // A folder takes the data file's name, so the path exists but cannot be read as a file.
    std::filesystem::create_directory(path);
    const Loaded loaded = load(path);
    EXPECT_TRUE(loaded.log.empty());
#ifdef _WIN32
    // Windows refuses to open a folder as a file, with its own text for a refused access
    // ("Access is denied.", or Wine's "Access denied.").
    EXPECT_TRUE(loaded.load.error.value_or("").starts_with("Error loading data: Access"))
        << loaded.load.error.value_or("no error");
#else
    EXPECT_EQ(loaded.load.error, "Error loading data: Is a directory");
#endif
}

}  // namespace
}  // namespace kiosk
