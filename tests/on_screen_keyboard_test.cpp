#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <string>
#include <vector>

#include "app/options.h"
#include "gui_fixture.h"
#include "ui/display_scale.h"

namespace kiosk::testing {
namespace {

class OnScreenKeyboardTest : public GuiTest {
protected:
    void SetUp() override {
        folder.write("in.txt", "Émilie Dubois,Frankrijk,Lyon,Het boek met de rode kaft.\n");
        std::filesystem::copy(source_resource("brevolt.png"), folder.path() / "brevolt.png");
        start_kiosk(false, {WindowMode::desktop, true});
        pump_for(std::chrono::milliseconds(100));
    }

    // The keys, found by what they show, as a player finds them.
    std::vector<std::string> keys() {
        std::vector<std::string> all;
        for (const auto& row : children(".keyboard")) {
            for (const auto& key : children(row)) {
                all.push_back(key);
            }
        }
        return all;
    }
    std::string key_showing(const std::string& label) {
        for (const auto& key : keys()) {
            if (widget_option(key, "-text") == label) {
                return key;
            }
        }
        ADD_FAILURE() << "no key shows " << label;
        return ".keyboard";
    }
    void tap(const std::vector<std::string>& labels) {
        for (const auto& label : labels) {
            click(key_showing(label));
        }
    }
    std::string text(std::initializer_list<tk::Value> words) { return toolkit->call(words).text(); }
    // The field that has the keys in the main window, whether or not the window has the
    // display's focus, which on a display without a window manager follows the pointer.
    std::string focus() { return text({"focus", "-lastfor", "."}); }
    int number(const char* what, const std::string& path) {
        return toolkit->call({"winfo", what, path}).to_int();
    }
};

TEST_F(OnScreenKeyboardTest, TappedKeysTypeIntoTheFirstField) {
    EXPECT_EQ(focus(), ".name_entry") << "the first field has the keys from the start";
    struct Case {
        const char* what;
        std::vector<std::string> labels;
        const char* typed;
    };
    const Case cases[] = {
        {"shift gives one capital", {"↑", "A", "n", "n", "a", "spatie", "d", "e"}, "Anna de"},
        {"backspace", {"a", "b", "←", "c"}, "ac"},
        {"hyphen and apostrophe", {"o", "'", "b", "-", "e"}, "o'b-e"},
        {"the accents' layer", {"àé", "ç", "ø", "↑", "É", "ß", "abc", "z"}, "çøÉßz"},
        {"backspace in an empty field", {"←", "q"}, "q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        toolkit->call({".name_entry", "delete", 0, "end"});
        tap(c.labels);
        EXPECT_EQ(text({".name_entry", "get"}), c.typed);
        EXPECT_EQ(focus(), ".name_entry") << "a key never takes the focus";
    }
    EXPECT_EQ(text({".country_entry", "get"}), "");
}

TEST_F(OnScreenKeyboardTest, KeysFollowATapOnAFieldAndAPhysicalKeyboardWorksAlongside) {
    type("Emma", "");
    toolkit->call({".name_entry", "icursor", 1});
    tap({"↑", "X"});
    EXPECT_EQ(text({".name_entry", "get"}), "EXmma") << "at the cursor";

    click(".country_entry");
    EXPECT_EQ(focus(), ".country_entry");
    tap({"n", "l"});
    toolkit->call({"event", "generate", ".country_entry", "<KeyPress>", "-keysym", "d"});
    EXPECT_EQ(text({".country_entry", "get"}), "nld");
    EXPECT_EQ(text({".name_entry", "get"}), "EXmma");

    toolkit->call({".country_entry", "selection", "range", 0, "end"});
    tap({"b"});
    EXPECT_EQ(text({".country_entry", "get"}), "b") << "a letter replaces the selection";
    toolkit->call({".country_entry", "selection", "range", 0, "end"});
    tap({"←"});
    EXPECT_EQ(text({".country_entry", "get"}), "");
}

TEST_F(OnScreenKeyboardTest, ZoekSearchesAndTheKeysGoBackToTheForm) {
    // A hit typed on the keys alone; its popup closed, the first field has the keys again.
    tap({"↑", "àé", "É", "abc", "m", "i", "l", "i", "e", "spatie", "↑", "D", "u", "b", "o", "i",
         "s"});
    click(".country_entry");
    tap({"↑", "F", "r", "a", "n", "k", "r", "i", "j", "k", "Zoek"});
    EXPECT_EQ(take_popup_text(), "Het boek met de rode kaft.");
    pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(focus(), ".name_entry");

    // An empty field's warning: afterwards the keys go to the field that is still empty.
    type("Émilie Dubois", "");
    tap({"Zoek"});
    ASSERT_EQ(dialogs().size(), 1U);
    EXPECT_EQ(dialogs().front().message, "Vul een naam en land in!");
    EXPECT_EQ(focus(), ".country_entry");
}

TEST_F(OnScreenKeyboardTest, KeysAreAtLeast48PixelsAt96DpiAndAllShowInTheWindow) {
    const DisplayScale display = DisplayScale::of(*toolkit);
    const int window_bottom = number("height", ".");
    for (const auto& key : keys()) {
        SCOPED_TRACE(key);
        EXPECT_GE(number("width", key), display(48));
        EXPECT_GE(number("height", key), display(48));
        EXPECT_LE(number("rooty", key) - number("rooty", ".") + number("height", key),
                  window_bottom);
    }
    EXPECT_EQ(keys().size(), 33U);
}

TEST_F(OnScreenKeyboardTest, AKeyIsLitOnlyWhileItIsPressed) {
    // The colour a key shows: Tk's active one while the pointer is over it.
    const auto shown = [&](const std::string& key) {
        const bool active = widget_option(key, "-state") == "active";
        return widget_option(key, active ? "-activebackground" : "-background");
    };
    const std::string key = key_showing("q");
    const std::string idle = widget_option(key, "-background");
    const int x = number("rootx", key) + number("width", key) / 2;
    const int y = number("rooty", key) + number("height", key) / 2;
    const std::string press =
        "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1";
    ASSERT_EQ(std::system(press.c_str()), 0);
    pump_for(std::chrono::milliseconds(150));
    EXPECT_NE(shown(key), idle) << "held down, the key is lit";
    ASSERT_EQ(std::system("xdotool mouseup 1"), 0);
    pump_for(std::chrono::milliseconds(150));
    EXPECT_EQ(widget_option(key, "-state"), "active") << "the pointer stays on the key";
    EXPECT_EQ(shown(key), idle) << "released, the key under the pointer is not lit";

    const std::string shift = key_showing("↑");
    click(shift);
    EXPECT_NE(shown(shift), idle) << "shift, on, stays lit under the pointer";
    click(shift);
    EXPECT_EQ(shown(shift), idle) << "shift, off again";
}

// The AZERTY keys, as a Belgian room's players type.
class AzertyKeyboardTest : public OnScreenKeyboardTest {
protected:
    void SetUp() override {
        folder.write("in.txt", "Émilie Dubois,België,Gent,Het boek met de rode kaft.\n");
        std::filesystem::copy(source_resource("brevolt.png"), folder.path() / "brevolt.png");
        start_kiosk(false, read_command_line({"--on-screen-keyboard=azerty"}).options);
        pump_for(std::chrono::milliseconds(100));
    }
    // The letters of a row of keys, left to right.
    std::string row_letters(const std::string& row) {
        std::string letters;
        for (const auto& key : children(row)) {
            const std::string label = widget_option(key, "-text");
            if (label.size() == 1) {
                letters += label;
            }
        }
        return letters;
    }
};

TEST_F(AzertyKeyboardTest, TheLettersStandAsOnABelgianKeyboardAndTypeThemselves) {
    EXPECT_EQ(row_letters(".keyboard.row0"), "azertyuiop");
    EXPECT_EQ(row_letters(".keyboard.row1"), "qsdfghjklm");
    EXPECT_EQ(row_letters(".keyboard.row2"), "wxcvbn'-");
    tap({"↑", "M", "a", "w", "z", "q"});
    EXPECT_EQ(text({".name_entry", "get"}), "Mawzq");
    EXPECT_EQ(keys().size(), 33U) << "the same keys as QWERTY, in another order";
}

}  // namespace
}  // namespace kiosk::testing
