#pragma once

#include <string>
#include <string_view>

#include "ui/display_scale.h"
#include "ui/tk/window.h"
#include "ui/window_mode.h"

namespace kiosk {

// Where the game master's hint shows, and in what.
struct HintPlace {
    WindowMode mode;
    std::string font;  // the large type of the popup's text, the largest a hint shows
    DisplayScale scale;
};

// Shows the game master's `text` over the form, in large type, smaller where the text would not
// fit whole: on a desktop a window of its own where the popup opens, kept on the screen; in kiosk
// mode a panel over the middle of the main window. It closes at a tap on it or after `seconds`; a
// new hint takes the place of one that is showing. It stands above a message panel or popup that
// shows, taking their grab until it closes; one opened while it shows stands above it.
void show_hint(const tk::Window& root, const HintPlace& place, std::string_view text, int seconds);

// Closes the hint that is showing, if one is.
void close_hint(const tk::Window& root);

}  // namespace kiosk
