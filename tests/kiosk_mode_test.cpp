#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "gui_fixture.h"
#include "ui/display_scale.h"
#include "ui/result_popup.h"
#include "ui/tk/timer.h"

namespace kiosk::testing {
namespace {

class KioskModeTest : public GuiTest {
protected:
    void start_in_kiosk_mode(const char* logo = nullptr, bool with_keyboard = false) {
        folder.write("in.txt", "Anna de Vries,Nederland,Utrecht,Ga naar kamer 3.\n");
        if (logo != nullptr) {
            folder.write("brevolt.png", logo);
        } else {
            std::filesystem::copy(source_resource("brevolt.png"), folder.path() / "brevolt.png");
        }
        start_kiosk(false, {WindowMode::kiosk, with_keyboard});
    }

    int number(const char* what, const std::string& path) {
        return toolkit->call({"winfo", what, path}).to_int();
    }
    std::string text(std::initializer_list<tk::Value> words) { return toolkit->call(words).text(); }

    struct Panel {
        std::string title;
        std::string message;
        std::string grab;
        std::string focus;
    };
    // Runs `open_it`, which opens a message panel and waits for its answer; once the panel
    // shows, reads it and answers it with `answer`. Nothing when no panel showed.
    std::optional<Panel> answer_panel(const std::function<void()>& open_it,
                                      const std::function<void()>& answer) {
        std::optional<Panel> seen;
        const tk::Timer read_and_answer(300, [&] {
            if (!exists(".message")) {
                return;
            }
            pump_until([&] { return number("viewable", ".message") == 1; });
            seen = Panel{widget_option(".message.title", "-text"),
                         widget_option(".message.message", "-text"), text({"grab", "current"}),
                         text({"focus"})};
            answer();
        });
        // A panel nobody answers would keep the test waiting for good.
        const tk::Timer give_up(5000, [&] {
            if (exists(".message")) {
                toolkit->call({"destroy", ".message"});
            }
        });
        open_it();
        return seen;
    }
};

TEST_F(KioskModeTest, FillsTheScreenAndStaysAtACloseRequest) {
    start_in_kiosk_mode();
    pump_for(std::chrono::milliseconds(200));
    EXPECT_EQ(number("width", "."), number("screenwidth", "."));
    EXPECT_EQ(number("height", "."), number("screenheight", "."));

    const std::string close_request = text({"wm", "protocol", ".", "WM_DELETE_WINDOW"});
    ASSERT_FALSE(close_request.empty());
    toolkit->call({close_request});
    pump_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(toolkit->has_main_window());
    EXPECT_TRUE(exists(".search_button"));
}

TEST_F(KioskModeTest, EmptySearchWarnsInAPanelThatAClickEnterOrEscapeAnswers) {
    start_in_kiosk_mode();
    const std::pair<const char*, std::function<void()>> answers[] = {
        {"a click", [&] { click(".message.ok"); }},
        {"Enter",
         [&] {
             toolkit->call({"event", "generate", ".message.ok", "<Key-Return>"});
         }},
        {"Escape",
         [&] {
             toolkit->call({"event", "generate", ".message.ok", "<Key-Escape>"});
         }},
    };
    for (const auto& [how, answer] : answers) {
        SCOPED_TRACE(how);
        type("  ", "Nederland");
        const auto panel = answer_panel(
            [&] {
                toolkit->call({".search_button", "invoke"});
            },
            answer);
        ASSERT_TRUE(panel.has_value());
        EXPECT_EQ(panel->title, "Waarschuwing!");
        EXPECT_EQ(panel->message, "Vul een naam en land in!");
        // The form takes no input meanwhile, and keys go to the panel.
        EXPECT_EQ(panel->grab, ".message");
        EXPECT_EQ(panel->focus, ".message.ok");
        EXPECT_FALSE(exists(".message"));
        EXPECT_TRUE(text({"grab", "current"}).empty());
    }
    EXPECT_TRUE(dialogs().empty()) << "no window of its own";
}

TEST_F(KioskModeTest, StartUpDialogIsAPanelThatAClickAnswers) {
    std::optional<Panel> panel;
    panel =
        answer_panel([&] { start_in_kiosk_mode("not a picture"); }, [&] { click(".message.ok"); });
    ASSERT_TRUE(panel.has_value());
    EXPECT_EQ(panel->title, "Waarschuwing");
    EXPECT_TRUE(panel->message.starts_with("Kon logo niet laden: ")) << panel->message;
    EXPECT_FALSE(exists(".message"));
    EXPECT_TRUE(exists(".search_button")) << "the start went on";
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(KioskModeTest, PopupIsAPanelAtTheContentCornerThatSluitenClosesAtOnce) {
    start_in_kiosk_mode();
    pump_for(std::chrono::milliseconds(200));
    type("anna de vries", "NEDERLAND");
    toolkit->call({".search_button", "invoke"});
    const auto open = popups();
    ASSERT_EQ(open.size(), 1U);
    const std::string popup = open.front();
    pump_until([&] { return number("viewable", popup) == 1; });
    EXPECT_EQ(text({"winfo", "toplevel", popup}), ".") << "inside the main window";
    EXPECT_EQ(widget_option(popup + ".frame.message", "-text"), "Ga naar kamer 3.");

    // 50 pixels right of and below the content's corner, grown with the content.
    const tk::Value content = toolkit->call({"grid", "bbox", "."});
    const auto at = [&](int i) { return toolkit->call({"lindex", content, i}).to_int(); };
    const DisplayScale display = DisplayScale::of(*toolkit);
    const double step =
        fitting_step(number("width", "."), number("height", "."), display(700), display(600));
    const int offset = display.grown(step)(50);
    EXPECT_EQ(number("x", popup), at(0) + offset);
    EXPECT_EQ(number("y", popup), at(1) + offset);
    EXPECT_EQ(text({"grab", "current"}), popup);
    EXPECT_TRUE(text({"focus"}).starts_with(popup)) << "keys go to the popup, not the fields";

    click(popup + ".frame.close_button");
    EXPECT_FALSE(exists(popup));
    pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(text({"focus"}), ".name_entry") << "the first field takes the keys again";
}

// A touch screen moves the pointer and presses in one go: the press can come where the last tap
// was, then the move, and then no entry into the button comes before its press; a tap on the same
// spot again brings no move at all. Every button the kiosk shows answers both, one after the other.
TEST_F(KioskModeTest, EveryButtonAnswersATapPressedBeforeItsMoveAndAgainOnTheSameSpot) {
    start_in_kiosk_mode(nullptr, true);
    pump_for(std::chrono::milliseconds(200));
    const auto popup_open = [&] { return !popups().empty(); };
    const auto open_popup = [&] {
        type("anna de vries", "nederland");
        toolkit->call({".search_button", "invoke"});
        // Drawn whole, as a player sees it.
        middle_of(popups().front() + ".frame.close_button");
    };
    struct Case {
        const char* button;
        std::function<void()> before_each_tap;
        std::function<std::string()> path;
        std::function<bool()> answered;
    };
    const Case cases[] = {
        {"the search button", [&] { type("anna de vries", "nederland"); },
         [] { return std::string(".search_button"); }, popup_open},
        {"Sluiten", open_popup, [&] { return popups().front() + ".frame.close_button"; },
         [&] { return !popup_open(); }},
        // The press where the last tap was can give that field the keys.
        {"a key", [&] { type("", ""); }, [] { return std::string(".keyboard.row0.letter0"); },
         [&] {
             return text({".name_entry", "get"}) + text({".country_entry", "get"}) == "q";
         }},
    };
    // Each case's first tap is pressed where the one before it was.
    click(".country_entry");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        for (const bool again : {false, true}) {
            SCOPED_TRACE(again ? "on the same spot again" : "pressed before its move");
            c.before_each_tap();
            if (again) {
                tap_again();
            } else {
                tap_pressing_before_moving(c.path());
            }
            EXPECT_TRUE(pump_until(c.answered, std::chrono::seconds(1)));
            ResultPopup::close_all(tk::Window(*toolkit, "."));
        }
    }
}

TEST_F(KioskModeTest, TheWarningsOkAnswersATapPressedBeforeItsMoveAndAgainOnTheSameSpot) {
    start_in_kiosk_mode(nullptr, true);
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "on the same spot again" : "pressed before its move");
        // The first pressed where the last tap was, on the search button that opened the panel;
        // the second on the spot of the first, the new panel's OK where the last one's was.
        const auto panel = answer_panel(
            [&] {
                if (again) {
                    toolkit->call({".search_button", "invoke"});
                } else {
                    click(".search_button");
                }
            },
            [&] {
                if (again) {
                    tap_again();
                } else {
                    tap_pressing_before_moving(".message.ok");
                }
            });
        ASSERT_TRUE(panel.has_value());
        EXPECT_EQ(panel->message, "Vul een naam en land in!");
        EXPECT_FALSE(exists(".message"));
    }
}

}  // namespace
}  // namespace kiosk::testing
