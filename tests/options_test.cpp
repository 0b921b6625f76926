#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiosk {
namespace {

TEST(CommandLine, OptionsAndWhatTheKioskDoesNotKnow) {
    using enum WindowMode;
    using enum KeyboardLayout;
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        WindowMode mode;
        bool keyboard;
        KeyboardLayout layout;
        std::vector<std::string> unknown;
    } cases[] = {
        {"none: a desktop window", {}, desktop, false, qwerty, {}},
        {"kiosk mode", {"--kiosk"}, kiosk, false, qwerty, {}},
        {"the keyboard", {"--on-screen-keyboard"}, desktop, true, qwerty, {}},
        {"the keyboard in QWERTY order",
         {"--on-screen-keyboard=qwerty"},
         desktop,
         true,
         qwerty,
         {}},
        {"the keyboard in AZERTY order",
         {"--on-screen-keyboard=azerty"},
         desktop,
         true,
         azerty,
         {}},
        {"every option", {"--on-screen-keyboard=azerty", "--kiosk"}, kiosk, true, azerty, {}},
        {"the keyboard again keeps its order",
         {"--on-screen-keyboard=azerty", "--on-screen-keyboard"},
         desktop,
         true,
         azerty,
         {}},
        {"of two orders the last",
         {"--on-screen-keyboard=azerty", "--on-screen-keyboard=qwerty"},
         desktop,
         true,
         qwerty,
         {}},
        {"a mistyped option changes nothing", {"--kisok"}, desktop, false, qwerty, {"--kisok"}},
        {"beside known ones",
         {"--kiosk", "--on-screen-keyboard=dvorak", "-k", "in.txt", ""},
         kiosk,
         false,
         qwerty,
         {"--on-screen-keyboard=dvorak", "-k", "in.txt", ""}},
        {"case counts", {"--KIOSK"}, desktop, false, qwerty, {"--KIOSK"}},
        {"a known option with more after it",
         {"--kiosk=yes"},
         desktop,
         false,
         qwerty,
         {"--kiosk=yes"}},
    };
    for (const auto& c : cases) {
        const CommandLine read = read_command_line(c.arguments);
        EXPECT_EQ(read.options.mode, c.mode) << c.what;
        EXPECT_EQ(read.options.on_screen_keyboard, c.keyboard) << c.what;
        EXPECT_EQ(read.options.keyboard_layout, c.layout) << c.what;
        EXPECT_EQ(read.unknown, c.unknown) << c.what;
    }
}

TEST(CommandLine, AnUnknownOptionIsOneLineWithTheKnownOnes) {
    const std::string known =
        "; the kiosk knows --kiosk, --on-screen-keyboard, --on-screen-keyboard=qwerty, "
        "--on-screen-keyboard=azerty";
    EXPECT_EQ(unknown_option_line("--kisok"), "Unknown option \"--kisok\" ignored" + known);
    EXPECT_EQ(unknown_option_line(""), "Unknown option \"\" ignored" + known);
    EXPECT_EQ(unknown_option_line("--a\nb\r\x7f"), "Unknown option \"--a?b??\" ignored" + known);
    EXPECT_EQ(unknown_option_line("--b\xC3\xA9"), "Unknown option \"--b\xC3\xA9\" ignored" + known);
}

}  // namespace
}  // namespace kiosk
