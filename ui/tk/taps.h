#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <tk.h>

namespace kiosk::tk {

class Toolkit;

// Taps as a touch screen gives them, for the windows that answer them: a tap is where it is
// released. A touch screen moves the pointer and presses in one go, and a tap on the same spot
// again brings no move at all: the program may see no entry into the button before the press, or
// the press where the pointer was before the move. Tk's own buttons answer only a release on the
// button they were pressed on, after the pointer entered it: these taps they lose.
class Taps {
public:
    Taps(Toolkit& toolkit, Tcl_Interp* interp);
    Taps(const Taps&) = delete;
    Taps& operator=(const Taps&) = delete;
    ~Taps();

    // Runs `action` at each release of the first mouse button over the window `path` (the
    // topmost window there, and within Tk's grab when one is held) after a press anywhere in the
    // program. With `sinks`, the window is a Tk button that shows sunken, and in
    // `pressed_background` when one is given, from the press over it to the release.
    void add(std::string_view path, std::function<void()> action, bool sinks,
             std::string pressed_background);

private:
    struct Target {
        Taps* taps;
        Tk_Window window;
        std::string path;
        std::function<void()> action;
        bool sinks;
        std::string pressed_background;
    };
    static int on_event(ClientData data, XEvent* event);
    static void on_target_event(ClientData data, XEvent* event);
    void pressed_at(int root_x, int root_y);
    void released_at(int root_x, int root_y);
    Target* target_at(int root_x, int root_y);
    bool within_grab(const std::string& path);
    void show_pressed(Target& target);
    void show_released();

    Toolkit& toolkit_;
    Tcl_Interp* interp_;
    std::unordered_map<Tk_Window, std::unique_ptr<Target>> targets_;
    bool pressed_ = false;  // the first button is down
    // The target that shows pressed, and what it showed before.
    Tk_Window sunken_ = nullptr;
    std::string relief_before_;
    std::string background_before_;
    std::string active_background_before_;
};

}  // namespace kiosk::tk
