#pragma once

#include <string>
#include <string_view>

#include "ui/display_scale.h"
#include "ui/tk/toolkit.h"
#include "ui/tk/window.h"

namespace kiosk {

struct MessageFonts {
    std::string title;
    std::string text;  // the message and its OK button
};

// A message box drawn as a panel over the middle of the main window `root`, with its icon,
// title, text and one OK button, which a click, Enter or Escape answers. It holds the input
// grab; returns once it is answered, or once the main window has been closed.
void show_message_panel(const tk::Window& root, tk::DialogIcon icon, std::string_view title,
                        std::string_view message, const MessageFonts& fonts,
                        const DisplayScale& scale);

// Closes the message panel of `root` that is open, if one is, as if it were answered.
void close_message_panel(const tk::Window& root);

}  // namespace kiosk
