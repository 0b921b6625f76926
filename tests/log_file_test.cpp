#include "app/log_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/log.h"
#include "temp_folder.h"

namespace kiosk {
namespace {

using testing::TempFolder;
using namespace std::string_literals;

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a log file, whichever line ends the platform writes.
std::string lines_of(const std::filesystem::path& path) {
    std::string text = file_text(path);
    std::erase(text, '\r');
    return text;
}

TEST(LogLine, ControlAndDirectionCharactersAreShownEscaped) {
    const struct {
        std::string line;
        std::string logged;
    } cases[] = {
        {"Room settings from room.txt: broker host", "Room settings from room.txt: broker host"},
        {"é, Ελλάδα, 😀 and a tab\tstay", "é, Ελλάδα, 😀 and a tab\\u0009stay"},
        {"a line\nConnected to the room's broker", "a line\\u000AConnected to the room's broker"},
        {"\r\x1B[2J", "\\u000D\\u001B[2J"},
        {"unknown key \"\0b\0r\0o\""s, "unknown key \"\\u0000b\\u0000r\\u0000o\""},
        {"topic room\u202Eeulb\u202C", "topic room\\u202Eeulb\\u202C"},
        {"one\u2028two\u2029three", "one\\u2028two\\u2029three"},
        {"\u200Bhidden\u2066\u2069\uFEFF\u061C", "\\u200Bhidden\\u2066\\u2069\\uFEFF\\u061C"},
        {"C1: \xC2\x85 and \x7F", "C1: \\u0085 and \\u007F"},
        {"no UTF-8: \xE9t\xC3 \xED\xA0\x80", "no UTF-8: \\xE9t\\xC3 \\xED\\xA0\\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(as_logged(c.line), c.logged) << c.logged;
    }
}

TEST(LogFile, EachStartAddsItsLinesAfterItsStartLine) {
    TempFolder folder;
    for (const char* started : {"2026-12-16 09:00:00", "2026-12-16 10:30:00"}) {
        const auto log = LogFile::open({folder.path()}, started);
        ASSERT_NE(log, nullptr);
        log_line("Loaded 12 entries from data file");
    }
    EXPECT_EQ(lines_of(folder.path() / "kiosk.log"),
              "Kiosk started at 2026-12-16 09:00:00\nLoaded 12 entries from data file\n"
              "Kiosk started at 2026-12-16 10:30:00\nLoaded 12 entries from data file\n");
}

TEST(LogFile, GoesToTheNextFolderWhenOneTakesNoFileAndCreatesIt) {
    TempFolder folder;
    const auto not_a_folder = folder.write("in.txt", "a,b,c,d\n");
    const auto own = folder.path() / "own" / "Velkorand Kiosk";
    const auto log = LogFile::open({not_a_folder / "sub", own}, "2026-12-16 09:00:00");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->path(), own / "kiosk.log");
    EXPECT_EQ(LogFile::open({not_a_folder}, "2026-12-16 09:00:00"), nullptr);
}

TEST(LogFile, StandardOutputIsItsOwnAgainOnceTheFileIsClosed) {
    TempFolder folder;
    LogFile::open({folder.path()}, "2026-12-16 09:00:00").reset();
    ::testing::internal::CaptureStdout();
    log_line("Using current directory: here");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Using current directory: here\n");
    EXPECT_EQ(lines_of(folder.path() / "kiosk.log"), "Kiosk started at 2026-12-16 09:00:00\n");
}

TEST(LogFile, DropsTheOldestStartsOnceTheFileReachesItsLimit) {
    TempFolder folder;
    const std::string start =
        "Kiosk started at 2026-12-16 09:00:00\n" + std::string(999, 'x') + "\n";
    std::string full;
    while (full.size() < LogFile::size_limit) {
        full += start;
    }
    folder.write("kiosk.log", full);
    LogFile::open({folder.path()}, "2026-12-17 09:00:00").reset();
    const std::string kept = lines_of(folder.path() / "kiosk.log");
    EXPECT_LE(kept.size(), LogFile::size_limit / 2 + start.size());
    EXPECT_GE(kept.size(), LogFile::size_limit / 2 - start.size());
    EXPECT_TRUE(kept.starts_with(start));
    EXPECT_TRUE(kept.ends_with(start + "Kiosk started at 2026-12-17 09:00:00\n"));
}

}  // namespace
}  // namespace kiosk
