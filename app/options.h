#pragma once

#include <string>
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

// The options among `arguments`; other arguments are ignored.
KioskOptions kiosk_options(const std::vector<std::string>& arguments);

}  // namespace kiosk
