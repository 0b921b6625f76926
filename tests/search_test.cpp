#include <gtest/gtest.h>

#include "gui_fixture.h"
#include "virtual_clock.h"

namespace kiosk::testing {
namespace {

using namespace std::chrono_literals;

const std::string long_result = [] {
    std::string text;
    while (text.size() < 5000) {
        text += "Loop naar de kamer met de blauwe deur, ";
    }
    return text.substr(0, 5000);
}();

class SearchTest : public GuiTest {
protected:
    void SetUp() override {
        folder.write("in.txt",
                     "Anna,Nederland,Utrecht,Ga naar kamer 3\n"
                     "Tcl,Syntax,x,[exec touch pwned] $env(HOME) { } \\ \"\n"
                     "Lang,Verhaal,x," +
                         long_result +
                         "\n"
                         "\xF0\x9F\x98\x80,Emoji,x,Gevonden \xF0\x9F\x8E\x89\n"
                         "Leeg,Resultaat,x,\n");
        std::filesystem::copy(source_resource("brevolt.png"), folder.path() / "brevolt.png");
        start_kiosk();
    }

    // Handles every event that is due, timers included, without waiting for more.
    void handle_pending_events() {
        while (toolkit->process_event(false)) {
        }
    }

    std::string field(const char* path) { return toolkit->call({path, "get"}).text(); }
    std::string status() { return toolkit->variable("result_var"); }

    // Searches for a record that exists and returns the popup it opened.
    std::string open_popup() {
        type("Anna", "Nederland");
        toolkit->call({".search_button", "invoke"});
        const auto opened = popups();
        return opened.empty() ? "" : opened.back();
    }
};

TEST_F(SearchTest, EmptyFieldsAreRefusedAndKeepTheirText) {
    const std::pair<std::string, std::string> inputs[] = {
        {"", "Nederland"}, {"Anna", ""}, {"   ", "Nederland"}, {"Anna", " \t\xC2\xA0"}};
    toolkit->set_variable("result_var", "Geen match gevonden");
    for (const auto& [name, country] : inputs) {
        toolkit->call({"set", "::dialogs", ""});
        type(name, country);
        toolkit->call({".search_button", "invoke"});
        const std::vector<Dialog> expected = {
            {"warning", "Waarschuwing!", "Vul een naam en land in!"}};
        EXPECT_EQ(dialogs(), expected) << name << "/" << country;
        EXPECT_EQ(field(".name_entry"), name);
        EXPECT_EQ(field(".country_entry"), country);
        EXPECT_EQ(status(), "Geen match gevonden");
        EXPECT_TRUE(popups().empty());
    }
}

TEST_F(SearchTest, MissAndHitUpdateTheStatusLineAndTheFields) {
    type("Anna", "Belgie");
    click(".search_button");
    EXPECT_EQ(status(), "Geen match gevonden");
    EXPECT_EQ(field(".name_entry"), "Anna");
    EXPECT_EQ(field(".country_entry"), "Belgie");
    EXPECT_TRUE(popups().empty());

    type("  aNNa ", "\tNEDERLAND  ");
    click(".search_button");
    ASSERT_EQ(popups().size(), 1U);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(field(".name_entry"), "");
    EXPECT_EQ(field(".country_entry"), "");

    toolkit->call({"destroy", popups().front()});
    type("Niemand", "Nergensland");
    click(".search_button");
    EXPECT_EQ(status(), "Geen match gevonden");
    EXPECT_EQ(field(".name_entry"), "Niemand");
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(SearchTest, PopupShowsTheResultTextExactly) {
    const std::pair<std::string, std::string> cases[] = {
        {"Syntax", "[exec touch pwned] $env(HOME) { } \\ \""},
        {"Verhaal", long_result},
        {"Emoji", "Gevonden \xF0\x9F\x8E\x89"},
        {"Resultaat", ""},
    };
    const std::string names[] = {"TCL", "lang", "\xF0\x9F\x98\x80", "leeg"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        type(names[i], cases[i].first);
        toolkit->call({".search_button", "invoke"});
        ASSERT_EQ(popups().size(), 1U) << names[i];
        const std::string popup = popups().front();
        EXPECT_EQ(widget_option(popup + ".frame.message", "-text"), cases[i].second);
        toolkit->call({"destroy", popup});
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "pwned"));
}

TEST_F(SearchTest, PopupLooksAsDesignedAndGrowsDownwardsForALongText) {
    type("lang", "verhaal");
    toolkit->call({".search_button", "invoke"});
    const std::string popup = popups().at(0);
    const std::string frame = popup + ".frame";
    pump_until([&] { return toolkit->call({"winfo", "viewable", popup}).to_int() == 1; });

    EXPECT_EQ(toolkit->call({"wm", "title", popup}).text(), "Resultaat");
    EXPECT_EQ(widget_option(popup, "-background"), "#e6f7ff");
    EXPECT_EQ(widget_option(frame, "-background"), "#e6f7ff");
    EXPECT_EQ(widget_option(frame, "-padx"), "20");
    EXPECT_EQ(widget_option(frame + ".title", "-text"), "");
    EXPECT_EQ(widget_option(frame + ".title", "-foreground"), "#006699");
    EXPECT_EQ(widget_option(frame + ".message", "-wraplength"), "400");
    EXPECT_EQ(widget_option(frame + ".message", "-justify"), "left");
    EXPECT_EQ(widget_option(frame + ".message", "-relief"), "ridge");
    EXPECT_EQ(widget_option(frame + ".message", "-background"), "white");
    EXPECT_EQ(widget_option(frame + ".countdown", "-text"), "");
    EXPECT_EQ(widget_option(frame + ".close_button", "-text"), "Sluiten");
    // The result has its own font, equal to but not the same as the fields' font.
    const std::string result_font = widget_option(frame + ".message", "-font");
    EXPECT_NE(result_font, widget_option(".name_entry", "-font"));
    EXPECT_EQ(widget_option(frame + ".countdown", "-font"), widget_option(".name_entry", "-font"));
    EXPECT_EQ(toolkit->call({"font", "actual", result_font}).text(),
              toolkit->call({"font", "actual", widget_option(".name_entry", "-font")}).text());

    const int message_width = toolkit->call({"winfo", "reqwidth", frame + ".message"}).to_int();
    EXPECT_LE(message_width, 400 + 2 * 15 + 2 * 2);
    EXPECT_GT(toolkit->call({"winfo", "height", popup}).to_int(), 600);
}

TEST_F(SearchTest, PopupOpensFiftyPixelsFromTheMovedMainWindow) {
    toolkit->call({"wm", "geometry", ".", "+130+70"});
    pump_until([&] { return toolkit->call({"winfo", "x", "."}).to_int() == 130; });
    const int x = toolkit->call({"winfo", "x", "."}).to_int();
    const int y = toolkit->call({"winfo", "y", "."}).to_int();
    const std::string popup = open_popup();
    ASSERT_FALSE(popup.empty());
    ASSERT_TRUE(pump_until([&] {
        return toolkit->call({"winfo", "viewable", popup}).to_int() == 1;
    }));
    EXPECT_EQ(toolkit->call({"winfo", "x", popup}).to_int(), x + 50);
    EXPECT_EQ(toolkit->call({"winfo", "y", popup}).to_int(), y + 50);
}

TEST_F(SearchTest, PopupHoldsTheGrabSoTheSearchButtonTakesNoClick) {
    const std::string popup = open_popup();
    ASSERT_TRUE(pump_until([&] { return toolkit->call({"grab", "current"}).text() == popup; }));
    // Move the popup off the button, so that a click lands on the button itself.
    toolkit->call({"wm", "geometry", popup, "+800+600"});
    pump_for(100ms);
    type("Anna", "Nederland");
    click(".search_button");
    EXPECT_EQ(popups().size(), 1U);
    EXPECT_EQ(field(".name_entry"), "Anna");

    click(popup + ".frame.close_button");
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(toolkit->call({"grab", "current"}).text(), "");
    click(".search_button");
    EXPECT_EQ(popups().size(), 1U);
}

// The ticks counted on a clock that moves only when the test moves it: the popup stays through
// nine ticks of one second and to the last microsecond before the tenth, and closes at it.
TEST_F(SearchTest, PopupClosesAtItsTenthTickOfOneSecond) {
    VirtualClock clock;
    const std::string popup = open_popup();
    ASSERT_FALSE(popup.empty());
    for (int second = 1; second <= 9; ++second) {
        clock.advance(1s);
        handle_pending_events();
        ASSERT_TRUE(exists(popup)) << "closed at tick " << second;
    }
    clock.advance(1s - 1us);
    handle_pending_events();
    ASSERT_TRUE(exists(popup)) << "closed before the tenth second";
    clock.advance(1us);
    handle_pending_events();
    EXPECT_FALSE(exists(popup)) << "still open at the tenth tick";
}

TEST_F(SearchTest, EarlyClosedPopupLeavesTheNextItsFullTenSeconds) {
    VirtualClock clock;
    const std::string first = open_popup();
    clock.advance(3s);
    handle_pending_events();
    toolkit->call({first + ".frame.close_button", "invoke"});
    EXPECT_FALSE(exists(first));

    const std::string second = open_popup();
    ASSERT_NE(second, first);
    // The first popup's ticks would have closed it seven seconds from now.
    for (int second_tick = 1; second_tick <= 9; ++second_tick) {
        clock.advance(1s);
        handle_pending_events();
    }
    clock.advance(1s - 1us);
    handle_pending_events();
    EXPECT_TRUE(exists(second));
    clock.advance(1us);
    handle_pending_events();
    EXPECT_FALSE(exists(second));
}

// The real timer, loosely: about ten seconds on the machine's own clock.
TEST_F(SearchTest, PopupClosesItselfAfterAboutTenSeconds) {
    const auto opened = std::chrono::steady_clock::now();
    const std::string popup = open_popup();
    ASSERT_FALSE(popup.empty());
    EXPECT_FALSE(pump_until([&] { return !exists(popup); }, 9500ms));
    EXPECT_TRUE(pump_until([&] { return !exists(popup); }, 2000ms));
    EXPECT_GE(std::chrono::steady_clock::now() - opened, 9900ms);
}

}  // namespace
}  // namespace kiosk::testing
