#include "ui/result_popup.h"

namespace kiosk {
namespace {

constexpr const char* background = "#e6f7ff";
constexpr int tick_milliseconds = 1000;

}  // namespace

ResultPopup::ResultPopup(tk::Toolkit& owner, std::string path)
    : toolkit(owner), popup(std::move(path)) {}

void ResultPopup::open(const tk::Window& root, const PopupFonts& fonts, int x, int y,
                       std::string_view result_text) {
    static int opened = 0;
    const std::string name = "popup" + std::to_string(++opened);
    tk::Toolkit& toolkit = root.toolkit();
    const std::string path = root.child(name);

    toolkit.call({"toplevel", path});
    std::string position = "+";
    position.append(std::to_string(x)).append("+").append(std::to_string(y));
    toolkit.call({"wm", "geometry", path, position});
    toolkit.call({path, "configure", "-background", background});

    const std::shared_ptr<ResultPopup> self(new ResultPopup(toolkit, path));
    // A grab on a window that is not yet viewable fails, so it is taken once the popup is mapped.
    // The popup's state lives in the destroy handler and goes with the window.
    toolkit.watch_window(
        path,
        [&toolkit, path] {
            toolkit.call({"grab", "set", path});
        },
        [self] {});
    self->close_command = toolkit.create_command("kiosk_close_" + name, [&toolkit, path] {
        toolkit.call({"destroy", path});
    });
    self->build(fonts, result_text);
    self->tick.emplace(tick_milliseconds, [popup = self.get()] { popup->update_countdown(); });
}

void ResultPopup::build(const PopupFonts& fonts, std::string_view result_text) {
    const std::string frame = popup + ".frame";
    toolkit.call({"frame", frame, "-background", background, "-padx", 20, "-pady", 20});
    toolkit.call({"pack", frame, "-fill", "both", "-expand", 1});

    // The heading and countdown rows carry no text: each is a blank band one line high.
    toolkit.call({"label", frame + ".title", "-font", fonts.title, "-background", background,
                  "-foreground", "#006699"});
    toolkit.call({"pack", frame + ".title", "-pady", "0 15"});

    toolkit.call({"label", frame + ".message", "-text", result_text, "-font", fonts.result,
                  "-wraplength", 400, "-justify", "left", "-background", "white", "-relief",
                  "ridge", "-padx", 15, "-pady", 15});
    toolkit.call({"pack", frame + ".message", "-fill", "both", "-expand", 1});

    toolkit.call({"label", frame + ".countdown", "-font", fonts.default_font, "-foreground",
                  "#666666", "-background", background});
    toolkit.call({"pack", frame + ".countdown", "-pady", "15 0"});

    toolkit.call({"button", frame + ".close_button", "-text", "Sluiten", "-font",
                  fonts.default_font, "-background", "#4CAF50", "-foreground", "white", "-padx", 10,
                  "-pady", 5, "-command", close_command->name()});
    toolkit.call({"pack", frame + ".close_button", "-pady", "15 0"});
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
