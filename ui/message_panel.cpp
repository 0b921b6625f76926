#include "ui/message_panel.h"

#include <algorithm>

#include "ui/tk/errors.h"

namespace kiosk {
namespace {

constexpr const char* background = "white";
// The message's lines at most this wide at 96 DPI, and never wider than the window leaves.
constexpr int widest_text = 500;
constexpr const char* panel_name = "message";

}  // namespace

void show_message_panel(const tk::Window& root, tk::DialogIcon icon, std::string_view title,
                        std::string_view message, const MessageFonts& fonts,
                        const DisplayScale& scale) {
    tk::Toolkit& toolkit = root.toolkit();
    const std::string panel = root.child(panel_name);
    const std::string previous_focus = toolkit.call({"focus"}).text();
    toolkit.call({"update", "idletasks"});
    const int window_width = toolkit.call({"winfo", "width", root.path()}).to_int();
    const int wrap = std::max(scale(200), std::min(scale(widest_text), window_width - scale(140)));

    const auto ok_command = toolkit.create_command("kiosk_message_ok", [&toolkit, panel] {
        toolkit.call({"destroy", panel});
    });
    toolkit.call({"frame", panel, "-background", background, "-relief", "raised", "-borderwidth",
                  scale(2), "-padx", scale(20), "-pady", scale(15)});
    // Tk's own message boxes' icons.
    toolkit.call({"label", panel + ".icon", "-background", background, "-image",
                  icon == tk::DialogIcon::warning ? "::tk::icons::warning" : "::tk::icons::error"});
    toolkit.call({"label", panel + ".title", "-text", title, "-font", fonts.title, "-background",
                  background});
    toolkit.call({"label", panel + ".message", "-text", message, "-font", fonts.text, "-background",
                  background, "-wraplength", wrap, "-justify", "left"});
    toolkit.call({"button", panel + ".ok", "-text", "OK", "-font", fonts.text, "-padx", scale(20),
                  "-command", ok_command->name()});
    toolkit.answer_taps(panel + ".ok");
    toolkit.call({"grid", panel + ".icon", "-row", 0, "-column", 0, "-rowspan", 2, "-sticky", "n",
                  "-padx", "0 " + std::to_string(scale(15))});
    toolkit.call({"grid", panel + ".title", "-row", 0, "-column", 1, "-sticky", "w"});
    toolkit.call({"grid", panel + ".message", "-row", 1, "-column", 1, "-sticky", "w", "-pady",
                  std::to_string(scale(10)) + " " + std::to_string(scale(15))});
    toolkit.call({"grid", panel + ".ok", "-row", 2, "-column", 0, "-columnspan", 2});
    for (const char* key : {"<Return>", "<KP_Enter>", "<Escape>"}) {
        toolkit.call({"bind", panel + ".ok", key, ok_command->name()});
    }
    toolkit.call({"place", panel, "-relx", "0.5", "-rely", "0.5", "-anchor", "center"});
    toolkit.call({"raise", panel});
    toolkit.call({"focus", panel + ".ok"});
    toolkit.call({"update", "idletasks"});
    // The form takes no input meanwhile. A main window not yet on the screen takes none anyway.
    if (toolkit.call({"winfo", "viewable", panel}).to_int() == 1) {
        toolkit.call({"grab", "set", panel});
    }
    try {
        toolkit.call({"tkwait", "window", panel});
    } catch (const tk::CommandError&) {
        if (toolkit.has_main_window()) {
            throw;
        }
    }
    if (toolkit.has_main_window() && !previous_focus.empty() &&
        toolkit.call({"winfo", "exists", previous_focus}).to_int() == 1) {
        toolkit.call({"focus", previous_focus});
    }
}

void close_message_panel(const tk::Window& root) {
    // Tk's destroy passes over a window that is not there.
    root.toolkit().call({"destroy", root.child(panel_name)});
}

}  // namespace kiosk
