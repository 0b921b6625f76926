#include "ui/hint_panel.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "ui/tk/named_resource.h"
#include "ui/tk/timer.h"
#include "ui/tk/toolkit.h"

namespace kiosk {
namespace {

constexpr const char* background = "#fff4c2";
constexpr const char* hint_name = "hint";
// How far right of and below the content's corner a hint's window opens, as the popup does.
constexpr int offset = 50;
// A hint's lines at most this wide at 96 DPI while its text fits so; a longer text takes the
// whole width it has, and then smaller type.
constexpr int design_wrap = 450;
constexpr int padding = 25;
// The room a hint leaves at the edges of the window, or on a desktop of the screen.
constexpr int margin = 8;
// The smallest type a hint shrinks to, in points; the longest text the room takes fits a small
// screen above it.
constexpr int smallest_points = 5;

// What a hint needs while it shows, dropped with its window.
struct ShownHint {
    std::optional<tk::Font> font;
    std::optional<tk::Timer> time_up;
};

// Sets the text `label` in `font` at the largest size, up to `points`, at which it fits `width`
// x `height`, with the `border` of its frame around it: its lines as wide as designed, or when
// they do not fit so, as wide as the room.
void fit_text(tk::Toolkit& toolkit, tk::Font& font, const std::string& label, int points, int width,
              int height, int border, const DisplayScale& scale) {
    // The padding shrinks with a small room, which then goes to the text.
    const int pad = std::min(scale(padding), std::max(2, std::min(width, height) / 24));
    const int widest = std::max(1, width - 2 * (border + pad));
    const auto fits = [&] {
        return toolkit.call({"winfo", "reqwidth", label}).to_int() + 2 * border <= width &&
               toolkit.call({"winfo", "reqheight", label}).to_int() + 2 * border <= height;
    };
    for (int size = points; size >= smallest_points; --size) {
        font.set_points(size);
        for (const int wrap : {std::min(scale(design_wrap), widest), widest}) {
            // Configured again, the label measures its text in the new size at once.
            toolkit.call({label, "configure", "-font", font.name(), "-wraplength", wrap, "-padx",
                          pad, "-pady", pad});
            if (fits()) {
                return;
            }
        }
    }
}

// A panel or popup holds the grab, and its taps with it: the hint over it takes the grab once it
// shows, and gives it back as it goes.
void take_grab_while_shown(tk::Toolkit& toolkit, const std::string& root, const std::string& path) {
    const std::string holder = toolkit.call({"grab", "current"}).text();
    if (holder.empty()) {
        return;
    }
    const auto there = [&toolkit](const std::string& window) {
        return toolkit.call({"winfo", "exists", window}).to_int() == 1 &&
               toolkit.call({"winfo", "viewable", window}).to_int() == 1;
    };
    // A grab needs a window on the screen, which a hint's own window can be already.
    const auto take = [&toolkit, path, holder, there] {
        if (toolkit.call({"grab", "current"}).text() == holder && there(path)) {
            toolkit.call({"grab", "set", path});
        }
    };
    take();
    toolkit.watch_window(path, take, [&toolkit, root, path, holder, there] {
        // Not while the main window goes, nor to a holder gone meanwhile, nor from one that
        // took the grab since.
        const std::string now = toolkit.call({"grab", "current"}).text();
        if (toolkit.has_main_window() && there(root) && there(holder) &&
            (now.empty() || now == path)) {
            toolkit.call({"grab", "set", holder});
        }
    });
}

// The size of `font` in points; Tk gives a size in pixels as a negative number.
int points_of(tk::Toolkit& toolkit, const std::string& font) {
    const int size = toolkit.call({"font", "configure", font, "-size"}).to_int();
    if (size > 0) {
        return size;
    }
    const double pixels_per_point = std::stod(toolkit.call({"tk", "scaling"}).text());
    return std::max(1, static_cast<int>(-size / pixels_per_point + 0.5));
}

}  // namespace

void show_hint(const tk::Window& root, const HintPlace& place, std::string_view text, int seconds) {
    close_hint(root);
    tk::Toolkit& toolkit = root.toolkit();
    const std::string path = root.child(hint_name);
    const DisplayScale& scale = place.scale;
    const bool inside = place.mode == WindowMode::kiosk;
    const int border = scale(2);
    if (inside) {
        toolkit.call({"frame", path, "-background", background, "-relief", "raised", "-borderwidth",
                      border});
    } else {
        toolkit.call({"toplevel", path, "-background", background, "-relief", "raised",
                      "-borderwidth", border});
        toolkit.call({"wm", "title", path, "Hint"});
        toolkit.call({"wm", "transient", path, root.path()});
    }
    auto shown = std::make_shared<ShownHint>();
    // In the family and size of the popup's text, smaller when the text needs it.
    const int points = points_of(toolkit, place.font);
    shown->font.emplace(toolkit, toolkit.call({"font", "actual", place.font, "-family"}).text(),
                        points, "normal");
    const std::string message = path + ".text";
    toolkit.call({"label", message, "-text", text, "-font", shown->font->name(), "-justify",
                  "center", "-background", background});
    toolkit.call({"pack", message, "-fill", "both", "-expand", 1});

    // Inside the main window, the whole window's room; on a desktop, the screen's.
    toolkit.call({"update", "idletasks"});
    const auto number = [&](const char* what) {
        return toolkit.call({"winfo", what, root.path()}).to_int();
    };
    const int room_width = (inside ? number("width") : number("screenwidth")) - 2 * scale(margin);
    const int room_height =
        (inside ? number("height") : number("screenheight")) - 2 * scale(margin);
    fit_text(toolkit, *shown->font, message, points, room_width, room_height, border, scale);

    // A tap anywhere on it closes it: where it is released, as taps on the buttons.
    for (const std::string& window : {path, message}) {
        toolkit.on_tap(window, [&toolkit, path] { toolkit.call({"destroy", path}); });
    }
    // The hint's font and timer live as long as its window.
    toolkit.watch_window(
        path, [] {}, [shown] {});
    shown->time_up.emplace(seconds * 1000, [&toolkit, path] { toolkit.call({"destroy", path}); });

    if (inside) {
        // Over the middle of the window, above a panel or popup that shows.
        toolkit.call({"place", path, "-relx", "0.5", "-rely", "0.5", "-anchor", "center"});
        toolkit.call({"raise", path});
    } else {
        // Right of and below the content's corner, as the popup opens, and whole on the screen.
        const tk::Value content_box = toolkit.call({"grid", "bbox", root.path()});
        const auto box = [&](int index) {
            return toolkit.call({"lindex", content_box, index}).to_int();
        };
        const auto required = [&](const char* what) {
            return toolkit.call({"winfo", what, path}).to_int();
        };
        const int x = std::max(
            scale(margin), std::min(number("rootx") + box(0) + scale(offset),
                                    number("screenwidth") - scale(margin) - required("reqwidth")));
        const int y = std::max(scale(margin), std::min(number("rooty") + box(1) + scale(offset),
                                                       number("screenheight") - scale(margin) -
                                                           required("reqheight")));
        std::string position = "+";
        position.append(std::to_string(x)).append("+").append(std::to_string(y));
        toolkit.call({"wm", "geometry", path, position});
    }
    take_grab_while_shown(toolkit, root.path(), path);
}

void close_hint(const tk::Window& root) {
    // Tk's destroy passes over a window that is not there.
    root.toolkit().call({"destroy", root.child(hint_name)});
}

}  // namespace kiosk
