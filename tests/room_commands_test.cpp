// What the game master's commands show: the hint, and the work handed from the room's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gui_fixture.h"
#include "ui/hint_panel.h"
#include "ui/tk/named_resource.h"
#include "ui/tk/thread_handoff.h"
#include "ui/tk/timer.h"

namespace kiosk::testing {
namespace {

using namespace std::chrono_literals;

class RoomCommandsTest : public GuiTest {
protected:
    void start(WindowMode mode) {
        for (const char* name : {"in.txt", "brevolt.png"}) {
            std::filesystem::copy(source_resource(name), folder.path() / name,
                                  std::filesystem::copy_options::overwrite_existing);
        }
        start_kiosk(false, {mode});
        toolkit->call({"update"});
    }
    void hint(const std::string& text, int seconds, WindowMode mode = WindowMode::desktop) {
        show_hint(tk::Window(*toolkit, "."), {mode, "TkDefaultFont", DisplayScale::for_dpi(96)},
                  text, seconds);
    }
    std::string shown_text() { return widget_option(".hint.text", "-text"); }
};

TEST_F(RoomCommandsTest, AHintShowsItsTextAsItIsAndANewOneTakesItsPlace) {
    start(WindowMode::desktop);
    hint("[exec touch pwned] $env(HOME)", 30);
    ASSERT_TRUE(exists(".hint"));
    EXPECT_EQ(shown_text(), "[exec touch pwned] $env(HOME)");
    EXPECT_EQ(toolkit->call({"wm", "title", ".hint"}).text(), "Hint");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "pwned"));
    hint("De tweede hint", 30);
    EXPECT_EQ(shown_text(), "De tweede hint");
    int hints = 0;
    for (const std::string& child : children(".")) {
        hints += child == ".hint" ? 1 : 0;
    }
    EXPECT_EQ(hints, 1);
}

TEST_F(RoomCommandsTest, AHintClosesWhenItsTimeIsUpAndNotBefore) {
    start(WindowMode::desktop);
    hint("Kort", 1);
    pump_for(700ms);
    EXPECT_TRUE(exists(".hint"));
    EXPECT_TRUE(pump_until([&] { return !exists(".hint"); }, 2s));
    // A hint replaced before its time is up does not close its successor at that time.
    hint("Eerste", 1);
    pump_for(500ms);
    hint("Tweede", 3);
    pump_for(1500ms);
    EXPECT_TRUE(exists(".hint"));
}

TEST_F(RoomCommandsTest, ATapOnTheHintClosesIt) {
    for (const WindowMode mode : {WindowMode::desktop, WindowMode::kiosk}) {
        restart_toolkit();
        start(mode);
        hint("Tik mij weg", 30, mode);
        const bool inside = toolkit->call({"winfo", "toplevel", ".hint"}).text() == ".";
        EXPECT_EQ(inside, mode == WindowMode::kiosk);
        click(".hint.text");
        EXPECT_TRUE(pump_until([&] { return !exists(".hint"); }, 2s))
            << (inside ? "kiosk mode" : "desktop");
    }
}

// A hint and a panel or the popup on the screen together: the one above answers a tap, and the
// other, whole beneath it, answers once uncovered. A hint stands above what it comes over; a
// panel or popup opened while a hint shows stands above the hint.
TEST_F(RoomCommandsTest, AHintAndAPanelOrThePopupEachAnswerATapInTurn) {
    struct Case {
        const char* what;
        WindowMode mode;
        bool warning;     // the empty search's warning, or else a hit's popup
        bool hint_first;  // the hint comes before the panel or popup, or over it
    };
    const Case cases[] = {
        {"a hint over the warning", WindowMode::kiosk, true, false},
        {"a hint over the popup", WindowMode::kiosk, false, false},
        {"the warning over a hint", WindowMode::kiosk, true, true},
        {"the popup over a hint", WindowMode::kiosk, false, true},
        {"a hint over the popup's window", WindowMode::desktop, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart_toolkit();
        start(c.mode);
        if (c.hint_first) {
            hint("a\nb\nc", 600, c.mode);
        }
        std::vector<std::string> taken_in_turn;
        // Taps the one above away, then the one beneath; what each tap took away, in turn.
        const auto tap_both = [&] {
            const std::string panel_button =
                c.warning ? ".message.ok" : popups().front() + ".frame.close_button";
            const std::pair<std::string, std::string> above =
                c.hint_first ? std::pair{panel_button, std::string(c.warning ? ".message" : "")}
                             : std::pair{std::string(".hint.text"), std::string(".hint")};
            const std::pair<std::string, std::string> beneath =
                c.hint_first ? std::pair{std::string(".hint.text"), std::string(".hint")}
                             : std::pair{panel_button, std::string(c.warning ? ".message" : "")};
            for (const auto& [target, window] : {above, beneath}) {
                const std::string gone = window.empty() ? popups().front() : window;
                click(target);
                pump_until([&] { return !exists(gone); }, 2s);
                taken_in_turn.push_back(exists(gone) ? "nothing" : gone.substr(0, 6));
            }
        };
        type(c.warning ? "" : "Anna de Vries", c.warning ? "" : "Nederland");
        // The warning waits for its answer; the taps come meanwhile.
        const tk::Timer meanwhile(300, [&] {
            if (!c.hint_first) {
                hint("a\nb\nc", 600, c.mode);
            }
            tap_both();
        });
        // A warning nobody answers would keep the test waiting for good.
        const tk::Timer give_up(8000, [&] { toolkit->call({"destroy", ".message"}); });
        toolkit->call({".search_button", "invoke"});
        if (!c.warning) {
            ASSERT_TRUE(pump_until([&] { return taken_in_turn.size() == 2; }));
        }
        const std::vector<std::string> expected =
            c.hint_first ? std::vector<std::string>{c.warning ? ".messa" : ".popup", ".hint"}
                         : std::vector<std::string>{".hint", c.warning ? ".messa" : ".popup"};
        EXPECT_EQ(taken_in_turn, expected);
        EXPECT_TRUE(toolkit->call({"grab", "current"}).text().empty());
    }
}

// The longest hint the room takes, 1,000 characters, readable whole in kiosk mode on the touch
// screens the kiosk is tested on, in the popup's type where it fits and smaller where not.
TEST_F(RoomCommandsTest, TheLongestHintShowsWholeOnEveryScreen) {
    std::string prose;
    while (prose.size() < 1000) {
        prose += "Zoek de sleutel achter het derde schilderij links van de deur. ";
    }
    prose.resize(1000);
    std::string lines;
    while (lines.size() < 1000) {
        lines += "Regel " + std::to_string(lines.size() / 50) + ": kijk onder de lamp en tel.\n";
    }
    lines.resize(1000);
    start(WindowMode::kiosk);
    const tk::Font popup_type(*toolkit, "Arial", 20, "normal");
    for (const char* screen : {"1280x720", "1024x600", "800x480", "640x480", "480x320"}) {
        SCOPED_TRACE(screen);
        toolkit->call({"wm", "geometry", ".", screen});
        pump_until([&] {
            return toolkit->call({"winfo", "geometry", "."}).text().starts_with(screen);
        });
        for (const std::string& text : {prose, lines}) {
            show_hint(tk::Window(*toolkit, "."),
                      {WindowMode::kiosk, popup_type.name(), DisplayScale::for_dpi(96)}, text, 30);
            toolkit->call({"update"});
            const auto number = [&](const char* what, const char* path) {
                return toolkit->call({"winfo", what, path}).to_int();
            };
            EXPECT_EQ(shown_text(), text);
            EXPECT_GE(number("x", ".hint"), 0);
            EXPECT_GE(number("y", ".hint"), 0);
            EXPECT_LE(number("x", ".hint") + number("width", ".hint"), number("width", "."));
            EXPECT_LE(number("y", ".hint") + number("height", ".hint"), number("height", "."));
            // The text is not cut: its label has the room it asks for.
            EXPECT_LE(number("reqwidth", ".hint.text"), number("width", ".hint.text"));
            EXPECT_LE(number("reqheight", ".hint.text"), number("height", ".hint.text"));
            // Readable: at least 7 pixels high.
            const tk::Value type = toolkit->call({".hint.text", "cget", "-font"});
            EXPECT_GE(toolkit->call({"font", "metrics", type, "-linespace"}).to_int(), 7);
            if (const char* shots = std::getenv("SCREENSHOTS")) {
                const std::string shot = "import -window root " + std::string(shots) + "/hint-" +
                                         screen + (text == prose ? "-prose" : "-lines") + ".png";
                EXPECT_EQ(std::system(shot.c_str()), 0);
            }
        }
    }
}

TEST_F(RoomCommandsTest, WorkFromAnotherThreadRunsOnTheToolkitsThreadInOrder) {
    tk::ThreadHandoff handoff(100);
    const auto toolkit_thread = std::this_thread::get_id();
    std::vector<int> done;
    std::atomic<bool> all_on_the_toolkits_thread = true;
    std::thread other([&] {
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(handoff.post([&, i] {
                all_on_the_toolkits_thread =
                    all_on_the_toolkits_thread && std::this_thread::get_id() == toolkit_thread;
                done.push_back(i);
            }));
        }
    });
    other.join();
    ASSERT_TRUE(pump_until([&] { return done.size() == 50; }));
    EXPECT_TRUE(all_on_the_toolkits_thread);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(done[static_cast<std::size_t>(i)], i);
    }
}

TEST_F(RoomCommandsTest, AFloodBeyondTheCapacityIsDroppedAndTheRestStillRuns) {
    tk::ThreadHandoff handoff(4);
    int done = 0;
    int taken = 0;
    std::thread other([&] {
        for (int i = 0; i < 1000; ++i) {
            taken += handoff.post([&] { ++done; }) ? 1 : 0;
        }
    });
    other.join();
    EXPECT_EQ(taken, 4);
    ASSERT_TRUE(pump_until([&] { return done == 4; }));
    EXPECT_TRUE(handoff.post([&] { ++done; }));
    EXPECT_TRUE(pump_until([&] { return done == 5; }));
}

TEST_F(RoomCommandsTest, AHandoffGoneWithWorkWaitingLeavesNothingBehindInTheEventLoop) {
    int done = 0;
    {
        tk::ThreadHandoff handoff(4);
        std::thread other([&] { handoff.post([&] { ++done; }); });
        other.join();
    }
    pump_for(200ms);
    EXPECT_EQ(done, 0);
}

}  // namespace
}  // namespace kiosk::testing
