// The kiosk machine's page: its sessions, the guard on its forms, the slowing of wrong
// passwords, the list of the operator's files, its options, its checks of uploads, and files
// replaced whole.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "page/broker_state.h"
#include "page/file_check.h"
#include "page/file_reports.h"
#include "page/login_throttle.h"
#include "page/machine_settings.h"
#include "page/operator_files.h"
#include "page/page_options.h"
#include "page/request_guard.h"
#include "page/room_certificate.h"
#include "page/screen_picture.h"
#include "page/sessions.h"
#include "page/staged_take.h"
#include "page/views.h"
#include "platform/machine_facts.h"
#include "platform/replace_file.h"
#include "temp_folder.h"
#include "test_png.h"

namespace kiosk::page {
namespace {

using namespace std::chrono_literals;

const Clock::time_point start{};

TEST(PageSessions, AnOpenedSessionHasSecretsOfItsOwn) {
    Sessions sessions(30min);
    const auto first = sessions.open(start);
    const auto second = sessions.open(start);
    EXPECT_EQ(first.id.size(), 32u);
    const std::set<std::string> secrets{first.id, first.token, second.id, second.token};
    EXPECT_EQ(secrets.size(), 4u);
    EXPECT_EQ(sessions.token(first.id, start), first.token);
    EXPECT_EQ(sessions.token(second.id, start), second.token);
    EXPECT_EQ(sessions.token("", start), std::nullopt);
    EXPECT_EQ(sessions.token(first.token, start), std::nullopt);
}

TEST(PageSessions, EndsAfterTheIdleLimitCountedFromTheLastUse) {
    Sessions sessions(30min);
    const auto session = sessions.open(start);
    EXPECT_TRUE(sessions.token(session.id, start + 29min));
    EXPECT_TRUE(sessions.token(session.id, start + 58min));  // used at 29 minutes
    EXPECT_FALSE(sessions.token(session.id, start + 58min + 30min + 1s));
    // Once ended, it stays ended.
    EXPECT_FALSE(sessions.token(session.id, start + 58min + 1s));
}

TEST(PageSessions, EndsAtLogout) {
    Sessions sessions(30min);
    const auto session = sessions.open(start);
    sessions.close(session.id);
    EXPECT_FALSE(sessions.token(session.id, start));
}

TEST(PageSessions, PastTheMostSessionsTheLongestIdleEnds) {
    Sessions sessions(30min, 2);
    const auto first = sessions.open(start);
    const auto second = sessions.open(start + 1s);
    sessions.token(first.id, start + 2s);
    const auto third = sessions.open(start + 3s);
    EXPECT_TRUE(sessions.token(first.id, start + 3s));
    EXPECT_FALSE(sessions.token(second.id, start + 3s));
    EXPECT_TRUE(sessions.token(third.id, start + 3s));
}

TEST(PageSessions, AnUploadIsTakenOnlyByItsSessionForItsFileAndOnce) {
    Sessions sessions(30min);
    const auto mine = sessions.open(start);
    const auto other = sessions.open(start);
    sessions.hold(mine.id, {"in.txt", "a,b,c,d\n", {}});
    EXPECT_FALSE(sessions.take_held(other.id, "in.txt"));
    EXPECT_FALSE(sessions.take_held(mine.id, "room.txt"));
    const auto held = sessions.take_held(mine.id, "in.txt");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->bytes, "a,b,c,d\n");
    EXPECT_FALSE(sessions.take_held(mine.id, "in.txt"));
}

TEST(PageSessions, OneUploadIsHeldAtATimeAndNonePastItsSession) {
    Sessions sessions(30min);
    const auto first = sessions.open(start);
    const auto second = sessions.open(start);
    sessions.hold(first.id, {"in.txt", "first", {}});
    sessions.hold(second.id, {"in.txt", "second", {}});
    EXPECT_FALSE(sessions.take_held(first.id, "in.txt"));
    sessions.close(second.id);
    EXPECT_FALSE(sessions.take_held(second.id, "in.txt"));
    sessions.hold(first.id, {"room.txt", "broker = x", {}});
    sessions.drop_held(first.id);
    EXPECT_FALSE(sessions.take_held(first.id, "room.txt"));
}

TEST(PageSessions, ANoticeIsSaidOnce) {
    Sessions sessions(30min);
    const auto session = sessions.open(start);
    sessions.set_notice(session.id, "The new in.txt is in place.");
    EXPECT_EQ(sessions.take_notice(session.id).text, "The new in.txt is in place.");
    EXPECT_EQ(sessions.take_notice(session.id).text, "");
    sessions.set_notice(session.id, "Starting the kiosk again failed: no such unit", true);
    EXPECT_TRUE(sessions.take_notice(session.id).problem);
    EXPECT_FALSE(sessions.take_notice(session.id).problem);
}

TEST(PageLoginThrottle, EachWrongPasswordInARowDoublesTheWait) {
    LoginThrottle throttle;
    const std::string address = "192.168.1.20";
    EXPECT_EQ(throttle.wait_left(address, start), 0s);
    auto now = start;
    for (const auto expected : {1s, 2s, 4s, 8s, 16s}) {
        EXPECT_EQ(throttle.failed(address, now), expected);
        EXPECT_EQ(throttle.wait_left(address, now), expected);
        EXPECT_EQ(throttle.wait_left(address, now + expected - 500ms), 1s);
        now += expected;
        EXPECT_EQ(throttle.wait_left(address, now), 0s);
    }
    // Other addresses are not slowed for this one's tries.
    EXPECT_EQ(throttle.wait_left("192.168.1.21", start), 0s);
    throttle.succeeded(address);
    EXPECT_EQ(throttle.failed(address, now), 1s);
}

TEST(PageLoginThrottle, TheWaitStopsGrowingAtFiveMinutes) {
    LoginThrottle throttle;
    auto wait = 0s;
    for (int attempt = 0; attempt < 40; ++attempt) {
        wait = throttle.failed("10.0.0.9", start + attempt * 1h / 2);
    }
    EXPECT_EQ(wait, LoginThrottle::longest_wait);
}

TEST(PageLoginThrottle, ManyAddressesAtOnceKeepItsMemoryBounded) {
    LoginThrottle throttle(2);
    throttle.failed("10.0.0.1", start);
    throttle.failed("10.0.0.1", start);
    throttle.failed("10.0.0.2", start);
    throttle.failed("10.0.0.3", start);
    // The one that could try soonest went first; the one waiting longest is still slowed.
    EXPECT_EQ(throttle.wait_left("10.0.0.1", start), 2s);
    EXPECT_EQ(throttle.wait_left("10.0.0.2", start), 0s);
    EXPECT_EQ(throttle.wait_left("10.0.0.3", start), 1s);
}

TEST(PageRequestGuard, TakesAFormOnlyFromThePageItself) {
    struct Case {
        const char* host;
        const char* origin;
        const char* referer;
        bool taken;
    };
    const Case cases[] = {
        {"kiosk.local", "http://kiosk.local", "", true},
        {"192.168.1.5:8080", "http://192.168.1.5:8080", "", true},
        {"Kiosk.Local", "http://kiosk.local", "", true},
        {"kiosk.local", "", "http://kiosk.local/", true},
        {"kiosk.local", "", "http://kiosk.local/files/in.txt", true},
        // Another site, or the same name on another port or scheme.
        {"kiosk.local", "http://evil.example", "http://kiosk.local/", false},
        {"kiosk.local", "http://kiosk.local:81", "", false},
        {"kiosk.local", "https://kiosk.local", "", false},
        {"kiosk.local", "null", "http://kiosk.local/", false},
        {"kiosk.local", "http://kiosk.local.evil.example", "", false},
        {"kiosk.local", "", "http://kiosk.local.evil.example/", false},
        {"kiosk.local", "", "http://kiosk.local", false},
        {"kiosk.local", "", "http://kiosk.local@evil.example/", false},
        // Neither header: no form of a browser.
        {"kiosk.local", "", "", false},
        {"", "http://kiosk.local", "", false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(from_this_page(test.host, test.origin, test.referer), test.taken)
            << test.host << " / " << test.origin << " / " << test.referer;
    }
}

TEST(PageRequestGuard, SecretsMatchOnlyWhole) {
    EXPECT_TRUE(same_secret("0123abcd", "0123abcd"));
    EXPECT_FALSE(same_secret("0123abce", "0123abcd"));
    EXPECT_FALSE(same_secret("0123abc", "0123abcd"));
    EXPECT_FALSE(same_secret("0123abcd0", "0123abcd"));
    EXPECT_FALSE(same_secret("", ""));  // no session has an empty token, no page no password
}

TEST(PageRequestGuard, FindsItsCookieAmongOthers) {
    EXPECT_EQ(cookie_value("velkorand_page=abc", "velkorand_page"), "abc");
    EXPECT_EQ(cookie_value("theme=dark; velkorand_page=abc; x=y", "velkorand_page"), "abc");
    EXPECT_EQ(cookie_value("xvelkorand_page=abc", "velkorand_page"), "");
    EXPECT_EQ(cookie_value("velkorand_page_old=abc", "velkorand_page"), "");
    EXPECT_EQ(cookie_value("", "velkorand_page"), "");
}

TEST(PageOperatorFiles, OnlyTheListsNamesAreFiles) {
    for (const char* name : {"in.txt", "brevolt.png", "room.txt", "kiosk.txt"}) {
        ASSERT_NE(operator_file_named(name), nullptr) << name;
        EXPECT_EQ(operator_file_named(name)->name, name);
    }
    using namespace std::string_view_literals;
    for (const std::string_view name :
         {""sv, "."sv, ".."sv, "../in.txt"sv, "./in.txt"sv, "in.txt/"sv, "IN.TXT"sv,
          "/etc/passwd"sv, "..%2fin.txt"sv, "in.txt.new"sv, "in.txt\0x"sv}) {
        EXPECT_EQ(operator_file_named(name), nullptr) << name;
    }
}

TEST(PageOperatorFiles, TheDataFilesCapTakesAMillionRecordsAndTheCardsSettingsNone) {
    // A million of the benchmark's records, with texts twice as long.
    EXPECT_GT(data_file_cap, std::size_t{1'000'000} * 170);
    EXPECT_EQ(operator_file_named("kiosk.txt")->upload_cap, 0u);
    EXPECT_EQ(largest_upload_cap(), data_file_cap);
    for (const OperatorFile& file : operator_files()) {
        EXPECT_LE(file.upload_cap, data_file_cap) << file.name;
    }
}

TEST(PageOptions, ReadsEachOptionAndThePasswordNeverFromTheCommandLine) {
    testing::TempFolder folder;
    const auto password_file = folder.write("password", "room 7 secret\r\nsecond line\n");
    const PageOptions options =
        parse_page_options({"--files=/etc/velkorand-kiosk", "--listen=127.0.0.1", "--port=8080",
                            "--idle-minutes=5", "--password-file=" + password_file.string(),
                            "--restart-kiosk=systemctl restart velkorand-kiosk-session",
                            "--log=journalctl -n 300", "--log=dmesg", "--journal=journalctl -b",
                            "--shown-file=/run/velkorand-kiosk-session/shown",
                            "--screen-socket=/run/velkorand-kiosk-screen/picture.sock",
                            "--picture-every=10", "--staged=/run/velkorand-kiosk-page/staged",
                            "--take-socket=/run/velkorand-kiosk-card/take.sock"},
                           "from the environment");
    EXPECT_EQ(options.files, "/etc/velkorand-kiosk");
    EXPECT_EQ(options.listen_address, "127.0.0.1");
    EXPECT_EQ(options.port, 8080);
    EXPECT_EQ(options.idle_limit, 5min);
    EXPECT_EQ(options.password, "room 7 secret");
    EXPECT_EQ(options.restart_kiosk,
              (std::vector<std::string>{"systemctl", "restart", "velkorand-kiosk-session"}));
    EXPECT_TRUE(options.restart_machine.empty());
    ASSERT_EQ(options.logs.size(), 2u);
    EXPECT_EQ(options.logs[1], std::vector<std::string>{"dmesg"});
    EXPECT_EQ(options.journal, (std::vector<std::string>{"journalctl", "-b"}));
    EXPECT_EQ(options.shown_file, "/run/velkorand-kiosk-session/shown");
    EXPECT_EQ(options.screen_socket, "/run/velkorand-kiosk-screen/picture.sock");
    EXPECT_EQ(options.picture_every, 10s);
    EXPECT_EQ(options.staged, "/run/velkorand-kiosk-page/staged");
    EXPECT_EQ(options.take_socket, "/run/velkorand-kiosk-card/take.sock");

    EXPECT_EQ(parse_page_options({"--files=x"}, "from the environment").password,
              "from the environment");
    EXPECT_EQ(parse_page_options({"--files=x"}, nullptr).password, "");
    EXPECT_EQ(parse_page_options({"--files=x"}, nullptr).port, 80);
}

TEST(PageOptions, RefusesWhatItCannotUse) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--port=80"},
        {"--files=x", "--password=secret"},
        {"--files=x", "--port=0"},
        {"--files=x", "--port=65536"},
        {"--files=x", "--port=80x"},
        {"--files=x", "--idle-minutes=0"},
        {"--files=x", "--restart-kiosk= "},
        {"--files=x", "--password-file=/nonexistent/password"},
        {"--files=x", "stray"},
        {"--files=x", "--picture-every=0"},
        // A staged file with nobody to take it, or a service with nothing staged for it.
        {"--files=x", "--staged=/run/staged"},
        {"--files=x", "--take-socket=/run/take.sock"},
    };
    for (const auto& arguments : bad) {
        EXPECT_THROW(parse_page_options(arguments, nullptr), OptionsError)
            << (arguments.empty() ? "" : arguments.back());
    }
}

TEST(PageFileCheck, FindsWhatTheKioskWillMakeOfEachFile) {
    const std::string logo = testing::rgba_png(4, 3, [](int, int) {
        return std::array<std::uint8_t, 4>{10, 20, 30, 255};
    });
    struct Case {
        FileKind kind;
        std::string bytes;
        bool usable;
        std::string summary_phrase;
        std::size_t findings;
    };
    const Case cases[] = {
        {FileKind::data, "Anna,Nederland,Utrecht,Kamer 3\nJan,Nederland,Delft,Kamer 4\n", true,
         "2 records, read as utf-8, no findings", 0},
        {FileKind::data, "Anna,Nederland,Utrecht,Kamer 3\nJan Jansen,Nederland\n", true,
         "1 record, read as utf-8, 1 finding", 1},
        {FileKind::data, "no commas at all\n", false, "no player can find anything", 2},
        {FileKind::data, "", false, "0 records", 1},
        {FileKind::logo, logo, true, "4 by 3 pixels", 0},
        {FileKind::logo, logo.substr(0, logo.size() - 5), false, "The kiosk cannot show it", 0},
        {FileKind::logo, "not a picture", false, "The kiosk cannot show it", 0},
        {FileKind::room, "# nothing set\n", true, "No broker", 0},
        {FileKind::room, "broker = 192.168.1.2\ntopic = room7/kiosk\n", true,
         "broker 192.168.1.2, port 1883, topic room7/kiosk", 0},
        {FileKind::room, "broker = x\npassword = secret\nport = none\n", false,
         "The kiosk will not use it: 2 problems", 2},
    };
    for (const Case& test : cases) {
        const FileReport report =
            check_file(test.kind, BulkString(test.bytes.begin(), test.bytes.end()));
        EXPECT_EQ(report.usable, test.usable) << test.bytes;
        EXPECT_NE(report.summary.find(test.summary_phrase), std::string::npos) << report.summary;
        EXPECT_EQ(report.findings.size(), test.findings) << report.summary;
        EXPECT_EQ(report.summary.find("secret"), std::string::npos) << report.summary;
        for (const std::string& finding : report.findings) {
            EXPECT_EQ(finding.find("secret"), std::string::npos) << finding;
        }
    }
}

TEST(PageFileCheck, NamesEachFindingsLineAndCountsThoseNotListed) {
    std::string data = "Anna,Nederland,Utrecht,Kamer 3\n";
    for (std::size_t line = 0; line < listed_findings + 5; ++line) {
        data += "short line\n";
    }
    const FileReport report = check_file(FileKind::data, BulkString(data.begin(), data.end()));
    ASSERT_EQ(report.findings.size(), listed_findings);
    EXPECT_EQ(report.findings[0].rfind("line 2: skipped", 0), 0u) << report.findings[0];
    EXPECT_EQ(report.more_findings, 5u);
}

FileStamp stamp_of(const std::filesystem::path& path) {
    return {std::filesystem::file_size(path), std::filesystem::last_write_time(path)};
}

// Asks until the report is ready, as an operator reloads the page.
std::optional<FileReport> report_when_done(FileReports& reports, const OperatorFile& file,
                                           FileStamp stamp) {
    bool checking = true;
    std::optional<FileReport> report;
    while (checking) {
        report = reports.report(file, stamp, checking);
        if (checking) {
            std::this_thread::sleep_for(10ms);
        }
    }
    return report;
}

TEST(PageFileReports, ASmallFileIsReportedAtOnceAndALargeOneOnceChecked) {
    testing::TempFolder folder;
    const auto small = folder.write("room.txt", "broker = 192.168.1.2\n");
    std::string records;
    for (int record = 0; records.size() < FileReports::large_file; ++record) {
        records += "Speler " + std::to_string(record) + ",Belgi\xC3\xAB,Gent,Kamer 3\n";
    }
    const auto large = folder.write("in.txt", records);
    FileReports reports(folder.path());
    bool checking = true;
    const auto room = reports.report(*operator_file_named("room.txt"), stamp_of(small), checking);
    EXPECT_FALSE(checking);
    ASSERT_TRUE(room);
    EXPECT_TRUE(room->usable);

    const OperatorFile& data = *operator_file_named("in.txt");
    EXPECT_FALSE(reports.report(data, stamp_of(large), checking));
    EXPECT_TRUE(checking);
    const auto report = report_when_done(reports, data, stamp_of(large));
    ASSERT_TRUE(report);
    EXPECT_NE(report->summary.find("records, read as utf-8, no findings"), std::string::npos)
        << report->summary;

    // Changed, the file is checked anew; a report remembered for it stands.
    folder.write("in.txt", records + "Jan Jansen,Nederland\n");
    const auto changed = report_when_done(reports, data, stamp_of(large));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->findings.size(), 1u);
    reports.remember(data, stamp_of(large), FileReport{true, "remembered", {}, 0});
    EXPECT_EQ(reports.report(data, stamp_of(large), checking)->summary, "remembered");
    EXPECT_FALSE(reports.report(*operator_file_named("kiosk.txt"), stamp_of(small), checking));
}

std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The page gives the CA certificate room.txt names only where it lies beside room.txt.
TEST(PageRoomCertificate, OnlyTheOneRoomTxtNamesInTheOperatorsFolder) {
    const std::string pem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
    testing::TempFolder elsewhere;
    elsewhere.write("other-ca.pem", pem);
    const std::string outside = (elsewhere.path() / "other-ca.pem").string();
    const struct {
        std::string room_txt;  // empty: no room.txt
        std::optional<std::string> offered;
    } cases[] = {
        {"broker = 192.0.2.1\nport = 8883\nca_file = room-ca.pem\n", "room-ca.pem"},
        {"broker = 192.0.2.1\nport = 8883\nca_file = ./room-ca.pem\n", "room-ca.pem"},
        {"broker = 192.0.2.1\nport = 8883\nca_file = " + outside + "\n", std::nullopt},
        {"broker = 192.0.2.1\nport = 8883\nca_file = sub/room-ca.pem\n", std::nullopt},
        {"broker = 192.0.2.1\n", std::nullopt},
        {"broker = 192.0.2.1\nca_file = missing.pem\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& example : cases) {
        testing::TempFolder folder;
        folder.write("room-ca.pem", pem);
        std::filesystem::create_directory(folder.path() / "sub");
        folder.write("sub/room-ca.pem", pem);
        if (!example.room_txt.empty()) {
            folder.write("room.txt", example.room_txt);
        }
        EXPECT_EQ(room_certificate_name(folder.path()), example.offered) << example.room_txt;
    }
}

TEST(PageReplaceFile, PutsTheNewFileInPlaceWithTheOldOnesModeAndNothingBeside) {
    testing::TempFolder folder;
    const auto old = folder.write("in.txt", "old,old,old,old\n");
    std::filesystem::permissions(old, std::filesystem::perms(0640));
    replace_file(folder.path(), "in.txt", "new,new,new,new\n");
    EXPECT_EQ(contents(old), "new,new,new,new\n");
    EXPECT_EQ(std::filesystem::status(old).permissions(), std::filesystem::perms(0640));
    replace_file(folder.path(), "room.txt", "broker = x\n");
    EXPECT_EQ(contents(folder.path() / "room.txt"), "broker = x\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST(PageReplaceFile, AFailedWriteLeavesTheOldFileWhole) {
    testing::TempFolder folder;
    const auto old = folder.write("in.txt", "old,old,old,old\n");
    // The new file cannot be made where it must go.
    std::filesystem::create_directory(folder.path() / "in.txt.new");
    EXPECT_THROW(replace_file(folder.path(), "in.txt", "new,new,new,new\n"), std::system_error);
    EXPECT_EQ(contents(old), "old,old,old,old\n");
    EXPECT_THROW(replace_file(folder.path() / "absent", "in.txt", "new"), std::system_error);
}

TEST(PageScreenPicture, IsAWholePngOrSaysWhyNot) {
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of it";
    struct Case {
        SocketAnswer answer;
        bool picture;
        std::string problem;
    };
    const Case cases[] = {
        {{true, png, ""}, true, ""},
        {{false, "", "nothing answers at /run/s.sock"}, false, "nothing answers at /run/s.sock"},
        // Cut short by the cap or the time: no half a picture.
        {{false, png, "no answer came from /run/s.sock within 10 seconds"},
         false,
         "no answer came from /run/s.sock within 10 seconds"},
        {{true, "", ""},
         false,
         "the screen's service gave no picture (is the kiosk's session running?)"},
        // A service's message in place of the picture is said, its first line, as text.
        {{true, "failed to create display\nsecond line", ""},
         false,
         "the screen's service gave no PNG picture: failed to create display"},
        {{true, std::string("\x89PNG\r\n", 6), ""},
         false,
         "the screen's service gave no PNG picture:  PNG "},
    };
    for (const Case& test : cases) {
        const ScreenPicture picture = screen_picture_from(test.answer);
        EXPECT_EQ(!picture.png.empty(), test.picture) << test.answer.bytes;
        EXPECT_EQ(picture.problem, test.problem) << test.answer.bytes;
    }
}

TEST(PageStagedTake, TakenOnlyWhenTheAnswersLastLineSaysSo) {
    struct Case {
        SocketAnswer answer;
        std::string problem;
    };
    const Case cases[] = {
        {{true, "taken\n", ""}, ""},
        {{true, "checked in.txt: 12 records\ntaken\n", ""}, ""},
        {{true, "taken", ""}, ""},
        {{true, "taken\r\n\n", ""}, ""},
        // Anything else is the failure, as the service says it.
        {{true, "the card's partition cannot be written: Read-only file system\n", ""},
         "the card's partition cannot be written: Read-only file system"},
        {{true, "taken\nbut then: the disk is full\n", ""}, "taken\nbut then: the disk is full"},
        {{true, "not taken\n", ""}, "not taken"},
        {{true, "", ""}, "the service that puts it in place gave no answer"},
        {{false, "taken\n", "no answer came from /run/t.sock within 60 seconds"},
         "the service that puts it in place did not answer: no answer came from /run/t.sock "
         "within 60 seconds"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(take_problem(test.answer), test.problem) << test.answer.bytes;
    }
}

TEST(PageStagedTake, NothingListeningKeepsTheOldFileAndLeavesNothingStaged) {
    testing::TempFolder folder;
    std::filesystem::create_directory(folder.path() / "staged");
    const std::string problem = take_through_service(
        folder.path() / "staged", folder.path() / "take.sock", "in.txt", "new,new,new,new\n");
    EXPECT_EQ(problem, "the service that puts it in place did not answer: nothing answers at " +
                           (folder.path() / "take.sock").string());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "staged"));
    EXPECT_NE(
        take_through_service(folder.path() / "absent", folder.path() / "take.sock", "in.txt", "new")
            .find("could not be put aside"),
        std::string::npos);
}

TEST(PageBrokerState, TheNewestLineAboutTheBrokerTellsIt) {
    const std::string kiosk_start =
        "Jan 04 10:00:01 kiosk velkorand-kiosk[812]: Using package directory: "
        "/etc/velkorand-kiosk\n"
        "Jan 04 10:00:01 kiosk velkorand-kiosk[812]: Loaded 12 entries from data file\n";
    const std::string settings =
        "Jan 04 10:00:01 kiosk velkorand-kiosk[812]: Room settings from /etc/velkorand-kiosk/"
        "room.txt: broker 192.168.1.2, port 1883, topic kiosk/1";
    const std::string connected =
        "Jan 04 10:00:02 kiosk velkorand-kiosk[812]: Connected to the room's broker "
        "192.168.1.2:1883";
    const std::string lost =
        "Jan 04 10:05:00 kiosk velkorand-kiosk[812]: Lost the room's broker 192.168.1.2:1883: it "
        "gave no answer within 120 s; trying again in 1 s";
    struct Case {
        std::string log;
        BrokerLink link;
        std::string last_line;
    };
    const Case cases[] = {
        {"", BrokerLink::not_set_up, ""},
        {kiosk_start, BrokerLink::not_set_up, ""},
        {kiosk_start + settings + "\n", BrokerLink::connecting, settings},
        {kiosk_start + settings + "\n" + connected + "\n", BrokerLink::connected, connected},
        // Lines about anything else are passed over.
        {kiosk_start + settings + "\n" + connected + "\nRoom command: hint for 30 s\nLogo shown\n",
         BrokerLink::connected, "Room command: hint for 30 s"},
        {connected + "\n" + lost + "\n", BrokerLink::not_connected, lost},
        {lost + "\n" + connected + "\r\n", BrokerLink::connected, connected},
        {"Cannot reach the room's broker 192.168.1.2:1883: Connection refused; trying again in "
         "4 s",
         BrokerLink::not_connected,
         "Cannot reach the room's broker 192.168.1.2:1883: Connection refused; trying again in "
         "4 s"},
        {"The room's broker 192.168.1.2:1883 refused the kiosk: not authorised; trying again in "
         "8 s",
         BrokerLink::not_connected,
         "The room's broker 192.168.1.2:1883 refused the kiosk: not authorised; trying again in "
         "8 s"},
        // Given up until the kiosk starts again.
        {connected + "\nAnother kiosk with the topic kiosk/1 took the room's broker "
                     "192.168.1.2:1883 from this one: give each kiosk its own topic in room.txt; "
                     "this kiosk stays off the broker until it starts again",
         BrokerLink::off,
         "Another kiosk with the topic kiosk/1 took the room's broker 192.168.1.2:1883 from this "
         "one: give each kiosk its own topic in room.txt; this kiosk stays off the broker until "
         "it starts again"},
        {"Cannot use the room's CA certificate /etc/velkorand-kiosk/ca.crt: it holds no "
         "certificate OpenSSL can read; the kiosk plays without the room's broker",
         BrokerLink::off,
         "Cannot use the room's CA certificate /etc/velkorand-kiosk/ca.crt: it holds no "
         "certificate OpenSSL can read; the kiosk plays without the room's broker"},
        {"Room settings /etc/velkorand-kiosk/room.txt, port \"eighteen\" is no port\nRoom settings "
         "not used: the kiosk plays without the room's broker",
         BrokerLink::off, "Room settings not used: the kiosk plays without the room's broker"},
        // A start after the last line about the broker: this start has said nothing of one.
        {settings + "\n" + connected + "\n" + kiosk_start, BrokerLink::not_set_up, ""},
    };
    for (const Case& test : cases) {
        const BrokerState state = broker_state(test.log);
        EXPECT_EQ(state.link, test.link) << test.log;
        EXPECT_EQ(state.last_line, test.last_line) << test.log;
    }
}

TEST(PageMachineSettings, APasswordIsNeverShown) {
    const std::pair<std::string, std::string> cases[] = {
        {"WIFI_SSID=Escape Room 7", "WIFI_SSID=Escape Room 7"},
        {"WIFI_PASSWORD=(set)", "WIFI_PASSWORD=(set)"},
        {"WIFI_PASSWORD=", "WIFI_PASSWORD="},
        {"WIFI_PASSWORD=lamp 7 secret", "WIFI_PASSWORD=(set)"},
        {"PAGE_PASSWORD=x", "PAGE_PASSWORD=(set)"},
        {"kiosk.txt, line 4: WIFI_PASSWORD=short cannot be used (8 to 63 characters): left out",
         "kiosk.txt, line 4: WIFI_PASSWORD=(set) cannot be used (8 to 63 characters): left out"},
        {"kiosk.txt, line 7: SCREEN_ROTATION=45 cannot be used (0, 90, 180 or 270): left as it "
         "was",
         "kiosk.txt, line 7: SCREEN_ROTATION=45 cannot be used (0, 90, 180 or 270): left as it "
         "was"},
    };
    for (const auto& [line, shown] : cases) {
        EXPECT_EQ(without_password(line), shown);
    }
}

TEST(PageMachineSettings, ReadsTheLinesOfAFileThatIsThere) {
    testing::TempFolder folder;
    const auto applied = folder.write(
        "applied", "HOSTNAME=kiosk-1\r\n\nWIFI_PASSWORD=geheim\nTIMEZONE=Europe/Brussels");
    EXPECT_EQ(settings_lines(applied),
              (std::vector<std::string>{"HOSTNAME=kiosk-1", "WIFI_PASSWORD=(set)",
                                        "TIMEZONE=Europe/Brussels"}));
    EXPECT_EQ(settings_lines(folder.write("refused", "")), std::vector<std::string>{});
    EXPECT_EQ(settings_lines(folder.path() / "absent"), std::nullopt);
    EXPECT_EQ(settings_lines(""), std::nullopt);
}

TEST(PageMachineFacts, TheWirelessNetworksNameAsSystemdNetworkdKeepsIt) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"# This is private data. Do not parse.\nADMIN_STATE=configured\nOPER_STATE=routable\n"
         "SSID=Escape Room 7\nNETWORK_FILE=/etc/systemd/network/wireless.network\n",
         "Escape Room 7"},
        {"OPER_STATE=routable\nSSID=Caf\\xc3\\xa9 \\\"Noord\\\"\\\\2", "Caf\u00e9 \"Noord\"\\2"},
        {"OPER_STATE=routable\nSSID=a\\101b\\n", "aAb\n"},
        {"OPER_STATE=no-carrier\n", std::nullopt},
        {"SSID=\n", std::nullopt},
        {"BSSID=aa:bb\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [state, name] : cases) {
        EXPECT_EQ(network_name_from_link_state(state), name) << state;
    }
}

TEST(PageMachineFacts, TheSignalOfEachWirelessDevice) {
    const std::string table =
        "Inter-| sta-|   Quality        |   Discarded packets               | Missed | WE\n"
        " face | tus | link level noise |  nwid  crypt   frag  retry   misc | beacon | 22\n"
        " wlan0: 0000   52.  -58.  -256        0      0      0      0     17        0\n"
        "wlan10: 0000    0.    0.  -256        0      0      0      0      0        0\n";
    EXPECT_EQ(signal_from_wireless_table(table, "wlan0"), -58);
    EXPECT_EQ(signal_from_wireless_table(table, "wlan10"), std::nullopt);  // on no network
    EXPECT_EQ(signal_from_wireless_table(table, "wlan1"), std::nullopt);
    EXPECT_EQ(signal_from_wireless_table("", "wlan0"), std::nullopt);
}

TEST(PageStatusView, InTheOrderAGameMasterReadsItAndEveryTextEscaped) {
    StatusView view;
    view.version = "1.0.0";
    view.screen = {true, "2027-01-04 10:00:00", 600s};
    view.picture = {true, 5s, "nothing answers at <x>"};
    view.broker = BrokerState{BrokerLink::connected, "Connected to the room's broker <b>:1883"};
    view.machine.name = "kiosk-7";
    view.machine.wireless = {{"wlan0", "Escape <Room>", -58},
                             {"wlan1", std::nullopt, std::nullopt}};
    view.settings_applied = std::vector<std::string>{"WIFI_SSID=Escape <Room>"};
    view.settings_refused = std::vector<std::string>{};
    view.notice = {"The kiosk keeps its in.txt: <failed>", true};
    view.token = "0123";
    const std::string html = status_view(view);
    const auto at = [&](std::string_view text) { return html.find(text); };
    EXPECT_LT(at("id=\"notice\""), at("id=\"kiosk\""));
    EXPECT_LT(at("On the screen since 2027-01-04 10:00:00 (10 minutes)"), at("id=\"screen\""));
    EXPECT_LT(at("id=\"screen\""), at("id=\"broker\""));
    EXPECT_LT(at("id=\"broker\""), at("id=\"machine\""));
    EXPECT_LT(at("id=\"machine\""), at("id=\"files\""));
    EXPECT_LT(at("id=\"files\""), at("id=\"log\""));
    EXPECT_NE(at("class=\"problem\" id=\"notice\">The kiosk keeps its in.txt: &lt;failed&gt;"),
              std::string::npos);
    EXPECT_NE(at("The last picture could not be had: nothing answers at &lt;x&gt;."),
              std::string::npos);
    EXPECT_NE(at("data-every=\"5\""), std::string::npos);
    EXPECT_NE(at("Connected to the room&#39;s broker &lt;b&gt;:1883"), std::string::npos);
    EXPECT_NE(at("Escape &lt;Room&gt; (wlan0), <span class=\"fine\">signal -58 dBm (good)"),
              std::string::npos);
    EXPECT_NE(at("wlan1: <span class=\"bad\">on no network"), std::string::npos);
    EXPECT_NE(at("<li>WIFI_SSID=Escape &lt;Room&gt;</li>"), std::string::npos);
    EXPECT_EQ(at("Settings not used"), std::string::npos);  // none
    EXPECT_EQ(at("<Room>"), std::string::npos);
    EXPECT_NE(at("<script src=\"/page.js\" defer></script>"), std::string::npos);
    EXPECT_EQ(at("<script>"), std::string::npos);  // no script of the page's own inside it
}

}  // namespace
}  // namespace kiosk::page
