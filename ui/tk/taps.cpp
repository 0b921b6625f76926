#include "ui/tk/taps.h"

#include <exception>

#include "ui/tk/errors.h"
#include "ui/tk/toolkit.h"

namespace kiosk::tk {
namespace {

void report_in_background(Tcl_Interp* interp, const std::exception& error) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(error.what(), -1));
    Tcl_BackgroundException(interp, TCL_ERROR);
}

}  // namespace

Taps::Taps(Toolkit& toolkit, Tcl_Interp* interp) : toolkit_(toolkit), interp_(interp) {
    Tk_CreateGenericHandler(on_event, this);
}

// Its windows have gone with the interpreter before it, each dropping its target.
Taps::~Taps() {
    Tk_DeleteGenericHandler(on_event, this);
}

void Taps::add(std::string_view path, std::function<void()> action, bool sinks,
               std::string pressed_background) {
    const std::string window_path(path);
    Tk_Window window = Tk_NameToWindow(interp_, window_path.c_str(), Tk_MainWindow(interp_));
    if (window == nullptr) {
        throw CommandError(Tcl_GetStringResult(interp_));
    }
    if (const auto old = targets_.find(window); old != targets_.end()) {
        Tk_DeleteEventHandler(window, StructureNotifyMask, on_target_event, old->second.get());
        targets_.erase(old);
    }
    auto target = std::make_unique<Target>(
        Target{this, window, window_path, std::move(action), sinks, std::move(pressed_background)});
    Tk_CreateEventHandler(window, StructureNotifyMask, on_target_event, target.get());
    targets_.emplace(window, std::move(target));
}

int Taps::on_event(ClientData data, XEvent* event) {
    auto* taps = static_cast<Taps*>(data);
    if ((event->type != ButtonPress && event->type != ButtonRelease) ||
        event->xbutton.button != Button1 || Tk_MainWindow(taps->interp_) == nullptr) {
        return 0;
    }
    // Tk goes on with the event as ever: its bindings see it after this.
    try {
        if (event->type == ButtonPress) {
            taps->pressed_at(event->xbutton.x_root, event->xbutton.y_root);
        } else {
            taps->released_at(event->xbutton.x_root, event->xbutton.y_root);
        }
    } catch (const std::exception& error) {
        report_in_background(taps->interp_, error);
    }
    return 0;
}

void Taps::on_target_event(ClientData data, XEvent* event) {
    if (event->type != DestroyNotify) {
        return;
    }
    auto* target = static_cast<Target*>(data);
    Taps* taps = target->taps;
    if (taps->sunken_ == target->window) {
        taps->sunken_ = nullptr;
    }
    taps->targets_.erase(target->window);
}

void Taps::pressed_at(int root_x, int root_y) {
    pressed_ = true;
    show_released();
    if (Target* target = target_at(root_x, root_y); target != nullptr && target->sinks) {
        show_pressed(*target);
    }
}

void Taps::released_at(int root_x, int root_y) {
    if (!pressed_) {
        return;
    }
    pressed_ = false;
    show_released();
    Target* target = target_at(root_x, root_y);
    if (target == nullptr) {
        return;
    }
    // The action may destroy the window, and the target with it.
    const auto action = target->action;
    action();
}

Taps::Target* Taps::target_at(int root_x, int root_y) {
    Tk_Window window = Tk_CoordsToWindow(root_x, root_y, Tk_MainWindow(interp_));
    const auto found = window != nullptr ? targets_.find(window) : targets_.end();
    if (found == targets_.end() || !within_grab(found->second->path)) {
        return nullptr;
    }
    return found->second.get();
}

bool Taps::within_grab(const std::string& path) {
    const std::string grab = toolkit_.call({"grab", "current"}).text();
    if (grab.empty() || grab == "." || path == grab) {
        return true;
    }
    return path.starts_with(grab + ".");
}

void Taps::show_pressed(Target& target) {
    const std::string& path = target.path;
    relief_before_ = toolkit_.call({path, "cget", "-relief"}).text();
    toolkit_.call({path, "configure", "-relief", "sunken"});
    if (!target.pressed_background.empty()) {
        background_before_ = toolkit_.call({path, "cget", "-background"}).text();
        active_background_before_ = toolkit_.call({path, "cget", "-activebackground"}).text();
        toolkit_.call({path, "configure", "-background", target.pressed_background,
                       "-activebackground", target.pressed_background});
    }
    sunken_ = target.window;
}

void Taps::show_released() {
    if (sunken_ == nullptr) {
        return;
    }
    const Target& target = *targets_.at(sunken_);
    sunken_ = nullptr;
    toolkit_.call({target.path, "configure", "-relief", relief_before_});
    if (!target.pressed_background.empty()) {
        toolkit_.call({target.path, "configure", "-background", background_before_,
                       "-activebackground", active_background_before_});
    }
}

}  // namespace kiosk::tk
