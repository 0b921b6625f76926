#include "ui/result_popup.h"

namespace kiosk {
namespace {

constexpr const char* background = "#e6f7ff";
constexpr int tick_milliseconds = 1000;
constexpr const char* popup_name = "popup";  // and its number

}  // namespace

ResultPopup::ResultPopup(tk::Toolkit& owner, std::string path)
    : toolkit(owner), popup(std::move(path)) {}

void ResultPopup::open(const tk::Window& root, const PopupPlace& place, const PopupFonts& fonts,
                       const DisplayScale& scale, std::string_view result_text) {
    static int opened = 0;
    const std::string name = popup_name + std::to_string(++opened);
    tk::Toolkit& toolkit = root.toolkit();
    const std::string path = root.child(name);

    const bool inside = place.mode == WindowMode::kiosk;
    if (inside) {
        toolkit.call({"frame", path, "-background", background, "-relief", "raised", "-borderwidth",
                      scale(2)});
        toolkit.call({"place", path, "-x", place.x, "-y", place.y});
        toolkit.call({"raise", path});
    } else {
        toolkit.call({"toplevel", path, "-background", background});
        // Without a title the window manager shows Tk's name of the window.
        toolkit.call({"wm", "title", path, "Resultaat"});
        // A kiosk compositor makes every window full screen that is not a dialog over another.
        toolkit.call({"wm", "transient", path, root.path()});
        std::string position = "+";
        position.append(std::to_string(place.x)).append("+").append(std::to_string(place.y));
        toolkit.call({"wm", "geometry", path, position});
    }

    const std::shared_ptr<ResultPopup> self(new ResultPopup(toolkit, path));
    // A grab on a window that is not yet viewable fails, so it is taken once the popup is mapped;
    // inside the main window the popup takes the keys too. The keys go back to `focus_after`.
    // The popup's state lives in the destroy handler and goes with the window.
    toolkit.watch_window(
        path, [popup = self.get(), inside] { popup->on_mapped(inside); },
        [self, field = place.focus_after] {
            if (!field.empty()) {
                self->focus_if_there(field);
            }
        });
    self->close_command = toolkit.create_command("kiosk_close_" + name, [&toolkit, path] {
        toolkit.call({"destroy", path});
    });
    self->build(fonts, scale, result_text);
    self->tick.emplace(tick_milliseconds, [popup = self.get()] { popup->update_countdown(); });
}

void ResultPopup::close_all(const tk::Window& root) {
    tk::Toolkit& toolkit = root.toolkit();
    const std::string popup_path = root.child(popup_name);
    const tk::Value children = toolkit.call({"winfo", "children", root.path()});
    const int count = toolkit.call({"llength", children}).to_int();
    for (int i = 0; i < count; ++i) {
        const std::string child = toolkit.call({"lindex", children, i}).text();
        if (child.starts_with(popup_path)) {
            toolkit.call({"destroy", child});
        }
    }
}

void ResultPopup::on_mapped(bool take_focus) {
    toolkit.call({"grab", "set", popup});
    if (take_focus) {
        toolkit.call({"focus", popup});
    }
}

void ResultPopup::focus_if_there(const std::string& window) {
    if (toolkit.has_main_window() && toolkit.call({"winfo", "exists", window}).to_int() == 1) {
        toolkit.call({"focus", window});
    }
}

void ResultPopup::build(const PopupFonts& fonts, const DisplayScale& scale,
                        std::string_view result_text) {
    const std::string frame = popup + ".frame";
    const int margin = scale(20);
    const int gap = scale(15);  // between the rows, and inside the result box
    const std::string space_below = "0 " + std::to_string(gap);
    const std::string space_above = std::to_string(gap) + " 0";
    toolkit.call({"frame", frame, "-background", background, "-padx", margin, "-pady", margin});
    toolkit.call({"pack", frame, "-fill", "both", "-expand", 1});

    // The heading and countdown rows carry no text: each is a blank band one line high.
    toolkit.call({"label", frame + ".title", "-font", fonts.title, "-background", background,
                  "-foreground", "#006699"});
    toolkit.call({"pack", frame + ".title", "-pady", space_below});

    toolkit.call({"label", frame + ".message", "-text", result_text, "-font", fonts.result,
                  "-wraplength", scale(400), "-justify", "left", "-background", "white", "-relief",
                  "ridge", "-padx", gap, "-pady", gap});
    toolkit.call({"pack", frame + ".message", "-fill", "both", "-expand", 1});

    toolkit.call({"label", frame + ".countdown", "-font", fonts.default_font, "-foreground",
                  "#666666", "-background", background});
    toolkit.call({"pack", frame + ".countdown", "-pady", space_above});

    toolkit.call({"button", frame + ".close_button", "-text", "Sluiten", "-font",
                  fonts.default_font, "-background", "#4CAF50", "-foreground", "white", "-padx",
                  scale(10), "-pady", scale(5), "-command", close_command->name()});
    toolkit.answer_taps(frame + ".close_button");
    toolkit.call({"pack", frame + ".close_button", "-pady", space_above});
}

void ResultPopup::update_countdown() {
    --seconds_left;
    if (seconds_left > 0) {
        tick.emplace(tick_milliseconds, [this] { update_countdown(); });
        return;
    }
    // Destroying the window drops this popup; nothing of it may be touched afterwards.
    toolkit.call({"destroy", popup});
}

}  // namespace kiosk
