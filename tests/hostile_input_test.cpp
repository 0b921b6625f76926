// What players type or paste, and texts from the data file that look like Tcl: all of it is
// shown as it stands and none of it runs, and the kiosk keeps answering.
#include <gtest/gtest.h>

#include "gui_fixture.h"

namespace kiosk::testing {
namespace {

const std::string pwned = "PWNED";

class HostileInputTest : public GuiTest {
protected:
    void SetUp() override {
        folder.write("in.txt",
                     "[exec touch PWNED],$env(HOME),x,[exec touch PWNED] $env(HOME)\n"
                     "{ unbalanced,\\,x,} { \\ \" ; \\n \\u0041\n"
                     "\"quoted\",;puts x;,x,\"[set ::tcl_platform(os)]\"\n"
                     "Zo\xC3\xAB \xF0\x9F\x8E\x89,a\x01z,x,Gevonden \xF0\x9F\x8E\x89 \xC4\xB0zmir\n"
                     "Anna,Nederland,Utrecht,Ga naar kamer 3\n");
        std::filesystem::copy(source_resource("brevolt.png"), folder.path() / "brevolt.png");
        start_kiosk();
    }

    void put(const char* entry, const std::string& text) {
        toolkit->call({entry, "delete", 0, "end"});
        toolkit->call({entry, "insert", 0, text});
    }

    // Pastes `text` into `entry` through the clipboard and Tk's own paste binding.
    void paste(const char* entry, const std::string& text) {
        toolkit->call({entry, "delete", 0, "end"});
        toolkit->call({"clipboard", "clear"});
        toolkit->call({"clipboard", "append", "--", text});
        toolkit->call({"focus", "-force", entry});
        // Taking the clipboard over goes through the X server; let Tk see it through.
        pump_for(std::chrono::milliseconds(100));
        toolkit->call({"event", "generate", entry, "<<Paste>>"});
    }

    // Searches and returns the popup's text, or nothing on a miss; closes the popup.
    std::optional<std::string> search() {
        click(".search_button");
        return take_popup_text();
    }
};

TEST_F(HostileInputTest, TclInRecordsAndInputIsShownAndNeverRuns) {
    struct Case {
        std::string name, country, result;
    };
    const Case cases[] = {
        {"[exec touch PWNED]", "$env(HOME)", "[exec touch PWNED] $env(HOME)"},
        {"{ UNBALANCED", "\\", "} { \\ \" ; \\n \\u0041"},
        {"\"quoted\"", ";puts x;", "\"[set ::tcl_platform(os)]\""},
    };
    for (const auto& c : cases) {
        put(".name_entry", c.name);
        put(".country_entry", c.country);
        EXPECT_EQ(search(), c.result) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / pwned));
    EXPECT_FALSE(std::filesystem::exists(pwned));
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(HostileInputTest, PastedAndOddInputIsAnsweredAndTheKioskStaysResponsive) {
    // 100,000 characters pasted into each field: a miss, answered at once.
    const std::string flood(100'000, 'w');
    paste(".name_entry", flood);
    paste(".country_entry", "[exec touch PWNED] " + flood);
    EXPECT_EQ(toolkit->call({".name_entry", "get"}).text().size(), flood.size());
    EXPECT_EQ(search(), std::nullopt);
    EXPECT_EQ(toolkit->variable("result_var"), "Geen match gevonden");

    // Control characters and emoji are text like any other; the separators at the ends trim.
    paste(".name_entry", "\x1FZO\xC3\x8B \xF0\x9F\x8E\x89\x1E");
    paste(".country_entry", "A\x01Z");
    EXPECT_EQ(search(), "Gevonden \xF0\x9F\x8E\x89 \xC4\xB0zmir");

    // And the next player is served as ever.
    put(".name_entry", "anna");
    put(".country_entry", "nederland");
    EXPECT_EQ(search(), "Ga naar kamer 3");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / pwned));
}

}  // namespace
}  // namespace kiosk::testing
