#include "ui/hint_panel.h"

#include <memory>
#include <optional>

#include "ui/tk/timer.h"
#include "ui/tk/toolkit.h"

namespace kiosk {
namespace {

constexpr const char* background = "#fff4c2";
constexpr const char* hint_name = "hint";
// How far right of and below the content's corner a hint's window opens, as the popup does.
constexpr int offset = 50;

// What a hint needs while it shows, dropped with its window.
struct ShownHint {
    std::unique_ptr<tk::Command> close;
    std::optional<tk::Timer> time_up;
};

}  // namespace

void show_hint(const tk::Window& root, const HintPlace& place, std::string_view text, int seconds) {
    close_hint(root);
    tk::Toolkit& toolkit = root.toolkit();
    const std::string path = root.child(hint_name);
    const DisplayScale& scale = place.scale;
    const bool inside = place.mode == WindowMode::kiosk;
    if (inside) {
        toolkit.call({"frame", path, "-background", background, "-relief", "raised", "-borderwidth",
                      scale(2)});
    } else {
        toolkit.call({"toplevel", path, "-background", background, "-relief", "raised",
                      "-borderwidth", scale(2)});
        toolkit.call({"wm", "title", path, "Hint"});
        toolkit.call({"wm", "transient", path, root.path()});
    }
    const std::string message = path + ".text";
    toolkit.call({"label", message, "-text", text, "-font", place.font, "-wraplength", scale(450),
                  "-justify", "center", "-background", background, "-padx", scale(25), "-pady",
                  scale(25)});
    toolkit.call({"pack", message, "-fill", "both", "-expand", 1});

    static int shown_count = 0;
    auto shown = std::make_shared<ShownHint>();
    shown->close = toolkit.create_command("kiosk_close_hint" + std::to_string(++shown_count),
                                          [&toolkit, path] {
                                              toolkit.call({"destroy", path});
                                          });
    // A window of its own takes the taps on its text too, through its own binding tag; a panel
    // does not, and its text needs the binding as well.
    toolkit.call({"bind", path, "<ButtonRelease-1>", shown->close->name()});
    if (inside) {
        toolkit.call({"bind", message, "<ButtonRelease-1>", shown->close->name()});
    }
    // The hint's command and timer live as long as its window.
    toolkit.watch_window(
        path, [] {}, [shown] {});
    shown->time_up.emplace(seconds * 1000, [&toolkit, path] { toolkit.call({"destroy", path}); });

    // Inside the main window over the middle of the content; on a desktop where the popup
    // opens, right of and below the content's corner.
    const tk::Value content_box = toolkit.call({"grid", "bbox", root.path()});
    const auto box = [&](int index) {
        return toolkit.call({"lindex", content_box, index}).to_int();
    };
    if (inside) {
        toolkit.call({"place", path, "-x", box(0) + box(2) / 2, "-y", box(1) + box(3) / 2,
                      "-anchor", "center"});
        toolkit.call({"raise", path});
        return;
    }
    const int x = toolkit.call({"winfo", "rootx", root.path()}).to_int() + box(0) + scale(offset);
    const int y = toolkit.call({"winfo", "rooty", root.path()}).to_int() + box(1) + scale(offset);
    std::string position = "+";
    position.append(std::to_string(x)).append("+").append(std::to_string(y));
    toolkit.call({"wm", "geometry", path, position});
}

void close_hint(const tk::Window& root) {
    // Tk's destroy passes over a window that is not there.
    root.toolkit().call({"destroy", root.child(hint_name)});
}

}  // namespace kiosk
