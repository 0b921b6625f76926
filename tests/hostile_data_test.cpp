// Data files no editor should produce, and which the kiosk must still load whole, quickly and
// without running or losing anything.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "data/data_file.h"
#include "peak_memory.h"
#include "temp_folder.h"

namespace kiosk {
namespace {

using testing::TempFolder;

DataFileLoad load(const std::filesystem::path& path) {
    return read_data_file(path, [](const std::string&) {});
}

struct HostileFile {
    const char* what;
    std::string bytes;
    std::size_t records;
    // A lookup that must give `result`, and so shows that the records are whole.
    std::string name;
    std::string country;
    std::optional<std::string> result;
};

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

TEST(HostileData, OddFilesLoadWholeAndAnswerByTheRule) {
    const std::string megabyte(1 << 20, 'x');
    const HostileFile cases[] = {
        {"a line of a megabyte", "Anna,NL,Utrecht," + megabyte + "\nJan,NL,Delft,kort\n", 2, "anna",
         "nl", megabyte},
        {"NUL bytes in every field", std::string("A\0na,N\0L,x,r\0s\n", 15), 1,
         std::string("a\0na", 4), std::string("n\0l", 3), std::string("r\0s", 3)},
        {"only commas", ",,,\n,,,,,,\n,,\n,", 2, "", "", ""},
        {"100,000 identical keys, the first wins",
         "Anna,NL,x,eerste\n" + repeated("ANNA,nl,x,later\n", 100000), 100001, "Anna", "NL",
         "eerste"},
        {"CR-only line ends, many lines", repeated("a,b,c,d\r", 100000) + "z,y,x,laatste\r", 100001,
         "Z", "Y", "laatste"},
        {"Tcl syntax is only text", "[exec touch PWNED],$env(HOME),{,\\\" } [puts x]\n", 1,
         "[EXEC touch pwned]", "$ENV(home)", "\\\" } [puts x]"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        const DataFileLoad loaded = load(folder.write("in.txt", c.bytes));
        ASSERT_FALSE(loaded.error) << c.what << ": " << *loaded.error;
        EXPECT_EQ(loaded.records.size(), c.records) << c.what;
        EXPECT_EQ(loaded.records.find_match(c.name, c.country), c.result) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists("PWNED"));
}

TEST(HostileData, TwoHundredMegabytesLoadWithMemoryInProportion) {
    TempFolder folder;
    const auto path = folder.path() / "in.txt";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string result(150, 'r');
        for (int i = 0; out.tellp() < 200LL << 20; ++i) {
            out << "Naam " << i << ",Land " << i % 200 << ",Stad," << result << '\n';
        }
    }
    const auto size = static_cast<double>(std::filesystem::file_size(path));
    testing::reset_peak_resident();
    const long before = testing::peak_resident_kib();
    const DataFileLoad loaded = load(path);
    const double peak = static_cast<double>(testing::peak_resident_kib() - before) * 1024.0;
    ASSERT_FALSE(loaded.error);
    EXPECT_GT(loaded.records.size(), 1'000'000U);
    EXPECT_EQ(loaded.records.find_match("naam 7", "land 7"), std::string(150, 'r'));
    // The text once, the records' offsets and the index: well under twice the file.
    EXPECT_LT(peak, 2.0 * size) << "peak " << peak / (1 << 20) << " MiB";
}

// The Latin-1 attempt reads no second time: a file that is gone after the first read (here a
// pipe, whose bytes can be read only once) still loads as Latin-1.
TEST(HostileData, FileGoneAfterTheUtf8AttemptStillLoadsAsLatin1) {
    TempFolder folder;
    const auto path = folder.path() / "in.txt";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::thread writer([&] {
        const int pipe = ::open(path.c_str(), O_WRONLY);
        const std::string bytes = "Sophie,Belgi\xEB,Gent,caf\xE9\n";
        EXPECT_EQ(::write(pipe, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(pipe);
    });
    std::vector<std::string> log;
    const DataFileLoad loaded =
        read_data_file(path, [&](const std::string& line) { log.push_back(line); });
    writer.join();
    ASSERT_FALSE(loaded.error) << *loaded.error;
    EXPECT_EQ(log.back(), "Successfully opened file with encoding: latin-1");
    EXPECT_EQ(loaded.records.find_match("sophie", "BELGI\xC3\x8B"), "caf\xC3\xA9");
}

}  // namespace
}  // namespace kiosk
