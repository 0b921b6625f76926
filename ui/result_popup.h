#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/display_scale.h"
#include "ui/tk/timer.h"
#include "ui/tk/toolkit.h"
#include "ui/tk/window.h"
#include "ui/window_mode.h"

namespace kiosk {

struct PopupFonts {
    std::string title;
    std::string result;
    std::string default_font;  // the countdown row and the close button
};

// Where a popup opens: its top left corner at `x`, `y` on the screen, or in kiosk mode in the
// main window.
struct PopupPlace {
    WindowMode mode;
    int x;
    int y;
    std::string focus_after;  // the field that takes the keys once the popup has closed, if any
};

// The popup that shows a record's result text. It holds the input grab and closes at
// "Sluiten", at the window manager's close control, or by itself at its tenth one-second tick.
// In kiosk mode it is a panel inside the main window.
// It owns itself: the toolkit drops it, with its pending tick, when its window is destroyed.
class ResultPopup {
public:
    static constexpr int lifetime_seconds = 10;

    // Opens a popup at `place`, its sizes scaled by `scale`.
    static void open(const tk::Window& root, const PopupPlace& place, const PopupFonts& fonts,
                     const DisplayScale& scale, std::string_view result_text);
    // Closes every popup of the main window `root` that is open.
    static void close_all(const tk::Window& root);

private:
    ResultPopup(tk::Toolkit& owner, std::string path);
    void build(const PopupFonts& fonts, const DisplayScale& scale, std::string_view result_text);
    void update_countdown();
    // Takes the grab, and the keyboard's focus when `take_focus` is set.
    void on_mapped(bool take_focus);
    void focus_if_there(const std::string& window);

    tk::Toolkit& toolkit;
    const std::string popup;
    int seconds_left = lifetime_seconds;
    std::optional<tk::Timer> tick;
    std::unique_ptr<tk::Command> close_command;
};

}  // namespace kiosk
