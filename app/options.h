#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/on_screen_keyboard.h"
#include "ui/window_mode.h"

namespace kiosk {

// What the command line asks of the kiosk.
struct KioskOptions {
    WindowMode mode = WindowMode::desktop;  // kiosk mode with `--kiosk`
    bool on_screen_keyboard = false;        // with `--on-screen-keyboard`
    // `--on-screen-keyboard=azerty` (or `=qwerty`) also chooses the order of its letters
    KeyboardLayout keyboard_layout = KeyboardLayout::qwerty;
};

// The command line as the kiosk reads it: its options, and the arguments it does not know.
struct CommandLine {
    KioskOptions options;
    std::vector<std::string> unknown;  // in their order; each changes nothing
};

// Reads the program's arguments after its own name; of the same option given twice, the last.
CommandLine read_command_line(const std::vector<std::string>& arguments);

// The log's line for an argument the kiosk does not know: the argument, and the options it knows.
std::string unknown_option_line(std::string_view argument);

}  // namespace kiosk
