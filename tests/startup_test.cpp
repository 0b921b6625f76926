/*
 * Starts the kiosk in a temporary folder with chosen contents for in.txt and brevolt.png, then
 * checks its log lines, dialogs, widgets and search answers. The usual order is to write the
 * files, register an action for an open dialog if one is needed, call start_kiosk, and then
 * compare the lines it returns and run searches. Log lines are picked by index, so adding or
 * dropping a line in the start-up log shifts the numbers in several tests. The folder, toolkit,
 * kiosk and recorded dialogs come from the GuiTest fixture, and tests that start repeatedly call
 * restart_toolkit between the starts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "gui_fixture.h"
#include "utf16_file.h"

namespace kiosk::testing {
namespace {

using StartupTest = GuiTest;

// Reads in binary so that PNG bytes and line ends arrive unchanged. An empty file, or one that
// cannot be opened, gives an empty string.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST_F(StartupTest, BothFilesMissingReportsDataThenLogoAndStartsWithoutLogo) {
    const auto lines = start_kiosk();
    const std::string base = folder.path().string();
    // Each resource logs three lines for its lookup and a fourth for the failure, data file first,
    // which makes eight lines in this order.
    const std::vector<std::string> expected_log = {
        "Using current directory: " + base,
        "Looking for resource at: " + base + "/in.txt",
        "File exists: False",
        "Input file not found at: " + base + "/in.txt",
        "Using current directory: " + base,
        "Looking for resource at: " + base + "/brevolt.png",
        "File exists: False",
        "Error loading logo: No such file or directory",
    };
    EXPECT_EQ(lines, expected_log);
    const std::vector<Dialog> expected_dialogs = {
        {"error", "Error", "Input file not found at: " + base + "/in.txt"},
        {"warning", "Waarschuwing", "Kon logo niet laden: No such file or directory"},
    };
    EXPECT_EQ(dialogs(), expected_dialogs);

    // Without a logo the form moves up one row: the name field sits in row 0 here and in row 1
    // when the logo is loaded.
    EXPECT_FALSE(exists(".logo_label"));
    EXPECT_EQ(toolkit->call({"dict", "get", toolkit->call({"grid", "info", ".name_entry"}), "-row"})
                  .to_int(),
              0);
    EXPECT_EQ(toolkit->call({"wm", "title", "."}).text(), "Velkorand Escaperoom");
    EXPECT_EQ(toolkit->call({"winfo", "width", "."}).to_int(), 700);
    EXPECT_EQ(toolkit->call({"winfo", "height", "."}).to_int(), 600);

    // The search must still work with no records loaded: it reports no match in result_var.
    toolkit->call({".name_entry", "insert", 0, "Anna"});
    toolkit->call({".country_entry", "insert", 0, "Nederland"});
    toolkit->call({".search_button", "invoke"});
    EXPECT_EQ(toolkit->variable("result_var"), "Geen match gevonden");
}

// A large data file is read ahead on a second thread; nothing of the start-up may show it.
TEST_F(StartupTest, DataFileReadAheadStartsExactlyAsReadInTurn) {
    // The bytes EB and E9 are ë and é in Latin-1 but malformed UTF-8 where they stand here, so
    // this file also takes the path that ends in the latin-1 log line.
    folder.write("in.txt", "Sophie,Belgi\xEB,Gent,caf\xE9\nkort\n");
    std::filesystem::copy(source_resource("brevolt.png"), folder.path() / "brevolt.png");
    // Both starts use the same folder and files. The log contains the folder's path, so a second
    // folder would make the two logs differ for a reason that has nothing to do with reading
    // ahead.
    const auto in_turn = start_kiosk();
    restart_toolkit();
    const auto read_ahead = start_kiosk(true);
    EXPECT_EQ(read_ahead, in_turn);
    EXPECT_EQ(read_ahead.at(5), "Successfully opened file with encoding: latin-1");
    EXPECT_TRUE(dialogs().empty());
    // The file has Sophie and a Latin-1 ë (EB); the player types sophie and a UTF-8 Ë (C3 8B). A
    // match therefore needs both the decoding and the case folding to work.
    toolkit->call({".name_entry", "insert", 0, "sophie"});
    toolkit->call({".country_entry", "insert", 0, "BELGI\xC3\x8B"});
    toolkit->call({".search_button", "invoke"});
    // A hit empties the fields; a miss would keep them.
    EXPECT_EQ(toolkit->call({".name_entry", "get"}).text(), "");
    EXPECT_EQ(toolkit->variable("result_var"), "");
}

// Notepad's and Excel's "ANSI" on a Western Windows: the record is found by its letters as
// written, and its popup shows the dashes, quotes and euro sign.
TEST_F(StartupTest, DataFileSavedAsWindowsAnsiIsFoundAndShownAsWritten) {
    // In Windows-1252, 8A is Š, 96 an en dash, 91 and 92 single quotes and 80 the euro sign. The
    // literal is broken after \x80 because a hexadecimal escape takes every hex digit that
    // follows, so the 5 would otherwise become part of it.
    folder.write("in.txt",
                 "\x8Aimon,Nederland,Utrecht,Ga naar kamer 3 \x96 zoek \x91onder\x92 de lamp "
                 "\x80"
                 "5\r\n");
    const auto lines = start_kiosk();
    // The log says latin-1 although the bytes are read as Windows-1252. In Latin-1 proper, 80 to
    // 9F are control characters, so the popup texts below are what tells the two apart. The line
    // is at index 5, two later than for the UTF-16 file in the next test.
    EXPECT_EQ(lines.at(5), "Successfully opened file with encoding: latin-1");
    EXPECT_EQ(lines.at(6), "Loaded 1 entries from data file");
    EXPECT_EQ(search("Šimon", "Nederland"), "Ga naar kamer 3 – zoek ‘onder’ de lamp €5");
    // Š and š lie outside Latin-1, so this match shows that case is folded on decoded characters
    // and not on the file's bytes.
    EXPECT_EQ(search("šimon", "NEDERLAND"), "Ga naar kamer 3 – zoek ‘onder’ de lamp €5");
}

// Notepad's "Unicode" and PowerShell's files: UTF-16 with its byte-order mark, letters outside
// Latin-1 and an emoji found by what the player types and shown as written.
TEST_F(StartupTest, DataFileSavedAsUtf16IsFoundAndShownAsWritten) {
    // Ł is U+0141, beyond a single Latin-1 byte, and the torch is U+1F526, which UTF-16 stores as
    // the pair D83D DD26. Together they cover one-unit and two-unit characters in big-endian
    // order.
    folder.write("in.txt",
                 utf16_file(u"Łukasz,Polska,Kraków,Zoek onder de lamp 🔦\r\n", std::endian::big));
    const auto lines = start_kiosk();
    EXPECT_EQ(lines.at(3), "Successfully opened file with encoding: utf-16");
    EXPECT_EQ(lines.at(4), "Loaded 1 entries from data file");
    EXPECT_EQ(search("łukasz", "POLSKA"), "Zoek onder de lamp 🔦");
}

// What happens to the data file while the logo's warning is open, or after start-up: the kiosk
// answers from the records it logged.
struct FileChange {
    // Goes into the trace message, so a failure names the change that caused it.
    const char* what;
    // Receives the test's folder and is run once per start, either from inside the open dialog or
    // after start_kiosk has returned.
    std::function<void(TempFolder&)> change;
};

// Runs the four changes with and without reading ahead, and during the dialog and after the start:
// 2 x 2 x 4 = 16 starts.
TEST_F(StartupTest, RecordsAreTheOnesLoggedWhateverHappensToTheFileAfterwards) {
    const std::string logged = "Anna,Nederland,Utrecht,kamer 3\nJan,Belgie,Gent,kamer 4\n";
    const std::string other = "Piet,Duitsland,Keulen,kamer 5\n";
    const FileChange changes[] = {
        {"overwritten in place", [&](TempFolder& f) { f.write("in.txt", other); }},
        {"truncated", [](TempFolder& f) { f.write("in.txt", ""); }},
        {"deleted", [](TempFolder& f) { std::filesystem::remove(f.path() / "in.txt"); }},
        {"replaced by a rename",
         [&](TempFolder& f) {
             // The rename puts a different file under the old name, while the first case changes
             // the bytes of the same file. A reader that kept the old file open would notice only
             // the first, and one that opens the path again would notice both.
             std::filesystem::rename(f.write("new.txt", other), f.path() / "in.txt");
         }},
    };
    for (const bool read_ahead : {true, false}) {
        for (const bool during_dialog : {true, false}) {
            for (const auto& change : changes) {
                SCOPED_TRACE(std::string(change.what) + (read_ahead ? ", read ahead" : "") +
                             (during_dialog ? ", while the logo's warning is open" : ""));
                // Restores the two records, since the previous round has changed, emptied or
                // deleted the file.
                folder.write("in.txt", logged);
                restart_toolkit();
                // Has to be registered before the start, because start_kiosk does not return until
                // the dialog is answered. The folder holds no logo, so the logo's warning is the
                // dialog that opens.
                if (during_dialog) {
                    while_dialog_open([&] { change.change(folder); });
                }
                // Index 4 follows three lookup lines and the encoding line.
                EXPECT_EQ(start_kiosk(read_ahead).at(4), "Loaded 2 entries from data file");
                if (!during_dialog) {
                    change.change(folder);
                }
                // Jan exists only in the logged text and Piet only in the replacement, so the pair
                // shows both that the old records stay and that the new ones are not picked up.
                EXPECT_EQ(search("jan", "belgie"), "kamer 4");
                EXPECT_EQ(search("Piet", "Duitsland"), std::nullopt);
            }
        }
    }
}

// The main window is shown while a start-up dialog holds the start: the records are indexed
// from what was read all the same, and the first search reads nothing again.
TEST_F(StartupTest, RecordsLoadedBeforeAStartUpDialogAnswerWithoutANewRead) {
    folder.write("in.txt", "Anna,Nederland,Utrecht,kamer 3\n");
    // Starts as false, so the test also fails if no dialog opens and the action is never run.
    bool shown_during_dialog = false;
    while_dialog_open([&] {
        shown_during_dialog = toolkit->call({"winfo", "ismapped", "."}).to_int() == 1;
    });
    const auto lines = start_kiosk(true);  // no logo: its warning is shown
    EXPECT_EQ(lines.at(8), "Error loading logo: No such file or directory");
    EXPECT_TRUE(shown_during_dialog);
    folder.write("in.txt", "");  // a read now would find no records
    EXPECT_EQ(search("anna", "NEDERLAND"), "kamer 3");
}

// Closing the main window while a start-up dialog is open ends the start there, quietly.
TEST_F(StartupTest, MainWindowClosedDuringAStartUpDialogEndsTheStart) {
    const std::string base = folder.path().string();
    while_dialog_open([&] { toolkit->call({"destroy", "."}); });
    // This test builds the kiosk itself, so it must set the working directory and capture the
    // output before the constructor's arguments are evaluated: resource_path gets a bare file
    // name, and the expected log places it in this folder.
    const WorkingDirectory in_folder(folder.path());
    ::testing::internal::CaptureStdout();
    EXPECT_NO_THROW(
        kiosk = std::make_unique<ApplicationGUI>(
            tk::Window(*toolkit, "."), DataPreload(ApplicationGUI::resource_path("in.txt"))));
    const std::string log = ::testing::internal::GetCapturedStdout();
    // These are the first four lines of the log with both files missing. The logo's lookup must
    // not follow, because the window was destroyed during the data file's dialog.
    EXPECT_EQ(log, "Using current directory: " + base + "\nLooking for resource at: " + base +
                       "/in.txt\nFile exists: False\nInput file not found at: " + base +
                       "/in.txt\n");
    EXPECT_FALSE(toolkit->has_main_window());
}

struct ResourceCase {
    const char* what;
    // No value means the file is absent from the folder; an empty string means it is there with no
    // bytes.
    std::optional<std::string> data_file;
    std::optional<std::string> logo_file;
    std::vector<Dialog> dialogs;
};

// A start-up dialog belongs to a main window already shown: on Windows the main window takes no
// typing after a dialog whose owner had never been shown.
TEST_F(StartupTest, MainWindowIsShownBeforeTheFirstStartUpDialog) {
    // Replaces Tk's dialog with a procedure that answers at once and notes whether the main window
    // is mapped at that moment. It adds one entry per dialog, so two dialogs over a visible window
    // give "1 1".
    toolkit->call({"proc", "tk_messageBox", "args",
                   "lappend ::dialogs $args; lappend ::shown [winfo ismapped .]; return ok"});
    start_kiosk();  // neither file: two dialogs
    EXPECT_EQ(toolkit->call({"set", "::shown"}).text(), "1 1");
}

TEST_F(StartupTest, EachResourceProblemGivesItsDialogInStartUpOrder) {
    const std::string logo = file_text(source_resource("brevolt.png"));
    // A line of three fields gives no record and one of four does, so "a,b,c,d" keeps the
    // truncated logo's warning the only dialog of its case. The first 200 bytes of the logo still
    // hold the signature and header, so decoding gets past the signature check and fails for want
    // of data.
    const ResourceCase cases[] = {
        {"shipped files", file_text(source_resource("in.txt")), logo, {}},
        {"empty data file",
         "",
         logo,
         {{"warning", "Waarschuwing",
           "Geen gegevens geladen uit bestand. Controleer het dataformaat."}}},
        {"no record lines, then a text file as logo",
         "a,b,c\n",
         "Anna,Nederland,Utrecht,kamer 3\n...",
         {{"warning", "Waarschuwing",
           "Geen gegevens geladen uit bestand. Controleer het dataformaat."},
          {"warning", "Waarschuwing", "Kon logo niet laden: invalid signature"}}},
        {"truncated logo",
         "a,b,c,d\n",
         logo.substr(0, 200),
         {{"warning", "Waarschuwing", "Kon logo niet laden: end of stream"}}},
    };
    for (const auto& c : cases) {
        restart_toolkit();
        for (const auto& [name, bytes] :
             {std::pair{"in.txt", c.data_file}, std::pair{"brevolt.png", c.logo_file}}) {
            // Removing first keeps a file of the previous case from leaking into this one. A file
            // that is not there is no error for remove.
            std::filesystem::remove(folder.path() / name);
            if (bytes) {
                folder.write(name, *bytes);
            }
        }
        start_kiosk();
        EXPECT_EQ(dialogs(), c.dialogs) << c.what;
    }
}

TEST_F(StartupTest, ShippedResourcesGiveTheLaidOutMainWindow) {
    std::filesystem::copy(source_resource("in.txt"), folder.path() / "in.txt");
    std::filesystem::copy(source_resource("brevolt.png"), folder.path() / "brevolt.png");
    const auto lines = start_kiosk();
    EXPECT_EQ(lines.at(4), "Loaded 12 entries from data file");
    EXPECT_TRUE(dialogs().empty());

    // The label's -image option holds the name of the Tk image, through which its size can be
    // asked.
    const std::string logo = widget_option(".logo_label", "-image");
    EXPECT_EQ(toolkit->call({"image", "width", logo}).to_int(), 300);
    EXPECT_EQ(toolkit->call({"image", "height", logo}).to_int(), 107);

    // Values are kept as text because they are compared with the strings Tcl returns; an empty
    // sticky means the widget is centred in its cell.
    struct Cell {
        const char* widget;
        const char *row, *column, *columnspan, *sticky;
    };
    const Cell cells[] = {
        {".logo_label", "0", "0", "2", ""},     {".name_entry_label", "1", "0", "1", "e"},
        {".name_entry", "1", "1", "1", "w"},    {".country_entry_label", "2", "0", "1", "e"},
        {".country_entry", "2", "1", "1", "w"}, {".search_button", "3", "0", "2", ""},
        {".result_label", "4", "0", "2", ""},
    };
    for (const Cell& cell : cells) {
        const tk::Value info = toolkit->call({"grid", "info", cell.widget});
        // The reply of grid info is a dictionary of options, from which this takes one by name.
        const auto option = [&](const char* name) {
            return toolkit->call({"dict", "get", info, name}).text();
        };
        EXPECT_EQ(option("-row"), cell.row) << cell.widget;
        EXPECT_EQ(option("-column"), cell.column) << cell.widget;
        EXPECT_EQ(option("-columnspan"), cell.columnspan) << cell.widget;
        EXPECT_EQ(option("-sticky"), cell.sticky) << cell.widget;
        if (std::string(cell.widget) != ".result_label") {
            EXPECT_EQ(option("-padx"), "20") << cell.widget;
            EXPECT_EQ(option("-pady"), "20") << cell.widget;
        }
    }
    // Weight 0 means row 0 and column 0 take no share of extra space when the window grows.
    for (const char* weight : {"rowconfigure", "columnconfigure"}) {
        EXPECT_EQ(toolkit->call({"grid", weight, ".", 0, "-weight"}).to_int(), 0);
    }

    EXPECT_EQ(widget_option(".name_entry_label", "-text"), "Naam:");
    EXPECT_EQ(widget_option(".country_entry_label", "-text"), "Land:");
    EXPECT_EQ(widget_option(".name_entry", "-width"), "30");
    EXPECT_EQ(widget_option(".search_button", "-text"), "Zoek een match");
    EXPECT_EQ(widget_option(".search_button", "-background"), "#4CAF50");
    EXPECT_EQ(widget_option(".search_button", "-foreground"), "white");
    EXPECT_EQ(widget_option(".search_button", "-padx"), "15");
    EXPECT_EQ(widget_option(".search_button", "-pady"), "8");
    EXPECT_EQ(toolkit->call({".name_entry", "get"}).text(), "");
    EXPECT_EQ(toolkit->call({".country_entry", "get"}).text(), "");
    EXPECT_EQ(toolkit->variable("result_var"), "");
    // Ties the label to the variable the other tests read, so checking result_var there is
    // checking the text shown.
    EXPECT_EQ(widget_option(".result_label", "-textvariable"), "result_var");
    // No keys are bound: Return in a field runs no search.
    EXPECT_EQ(toolkit->call({"bind", ".name_entry"}).text(), "");
    EXPECT_EQ(toolkit->call({"bind", "."}).text(), "");

    // The option gives the font's name or description; font configure resolves it to the family
    // and size.
    const std::string font = widget_option(".name_entry", "-font");
    EXPECT_EQ(toolkit->call({"font", "configure", font, "-family"}).text(), "Arial");
    EXPECT_EQ(toolkit->call({"font", "configure", font, "-size"}).to_int(), 20);
}

}  // namespace
}  // namespace kiosk::testing
