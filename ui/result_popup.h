#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/display_scale.h"
#include "ui/tk/timer.h"
#include "ui/tk/toolkit.h"
#include "ui/tk/window.h"

namespace kiosk {

struct PopupFonts {
    std::string title;
    std::string result;
    std::string default_font;  // the countdown row and the close button
};

// The popup that shows a record's result text. It holds the input grab and closes at
// "Sluiten", at the window manager's close control, or by itself at its tenth one-second tick.
// It owns itself: the toolkit drops it, with its pending tick, when its window is destroyed.
class ResultPopup {
public:
    static constexpr int lifetime_seconds = 10;

    // Opens a popup with its top left corner at `x`, `y` on the screen, its sizes scaled by
    // `scale`.
    static void open(const tk::Window& root, const PopupFonts& fonts, const DisplayScale& scale,
                     int x, int y, std::string_view result_text);

private:
    ResultPopup(tk::Toolkit& owner, std::string path);
    void build(const PopupFonts& fonts, const DisplayScale& scale, std::string_view result_text);
    void update_countdown();
    // Takes the grab, and shows the popup at `x`, `y` past a window manager that left it unsized.
    void on_mapped(int x, int y);

    tk::Toolkit& toolkit;
    const std::string popup;
    int seconds_left = lifetime_seconds;
    std::optional<tk::Timer> tick;
    std::optional<tk::Timer> size_check;
    std::unique_ptr<tk::Command> close_command;
};

}  // namespace kiosk
