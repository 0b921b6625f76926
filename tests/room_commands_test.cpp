// What the game master's commands show: the hint, and the work handed from the room's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "gui_fixture.h"
#include "ui/hint_panel.h"
#include "ui/tk/thread_handoff.h"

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
