#include "ui/tk/toolkit.h"

#include <tcl.h>
#include <tk.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/executable_path.h"
#include "platform/package_folder.h"
#include "platform/path_text.h"
#include "ui/tk/errors.h"
#include "ui/tk/taps.h"
#include "ui/tk/timer.h"

namespace kiosk::tk {
namespace {

std::string result_text(Tcl_Interp* interp) {
    return Value::adopt(Tcl_GetObjResult(interp)).text();
}

// Makes `error` the interpreter's result; returns TCL_ERROR.
int set_error(Tcl_Interp* interp, const std::exception& error) {
    Tcl_SetObjResult(interp, Value(error.what()).get());
    return TCL_ERROR;
}

// What a C++ command runs. Tcl_Preserve keeps it alive while it runs even when the command
// deletes itself, as the popup's close command does by destroying the popup.
struct CommandAction {
    std::function<void()> action;
};

void free_command_action(char* data) {
    delete reinterpret_cast<CommandAction*>(data);
}

int run_command(ClientData data, Tcl_Interp* interp, int, Tcl_Obj* const*) {
    auto* command = static_cast<CommandAction*>(data);
    Tcl_Preserve(command);
    int status = TCL_OK;
    try {
        command->action();
    } catch (const std::exception& error) {
        status = set_error(interp, error);
    }
    Tcl_Release(command);
    return status;
}

void delete_command(ClientData data) {
    Tcl_EventuallyFree(data, free_command_action);
}

struct WindowWatch {
    Tcl_Interp* interp;
    std::function<void()> on_mapped;
    std::function<void()> on_destroyed;
};

// Runs an action from an event handler, where a C++ exception must not travel through Tk.
void run_in_background(Tcl_Interp* interp, const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        Tcl_BackgroundException(interp, set_error(interp, error));
    }
}

void on_structure_event(ClientData data, XEvent* event) {
    auto* watch = static_cast<WindowWatch*>(data);
    if (event->type == MapNotify) {
        run_in_background(watch->interp, watch->on_mapped);
    } else if (event->type == DestroyNotify) {
        Tcl_Interp* interp = watch->interp;
        const auto on_destroyed = std::move(watch->on_destroyed);
        delete watch;
        run_in_background(interp, on_destroyed);
    }
}

Tk_Window window_named(Tcl_Interp* interp, std::string_view path) {
    const std::string window_path(path);
    return Tk_NameToWindow(interp, window_path.c_str(), Tk_MainWindow(interp));
}

}  // namespace

struct SizeWatch::State {
    Tcl_Interp* interp;
    Tk_Window window;  // none once the window is destroyed
    std::function<void(int, int)> on_resized;
    int width;
    int height;
};

namespace {

void on_size_event(ClientData data, XEvent* event) {
    auto* state = static_cast<SizeWatch::State*>(data);
    if (event->type == DestroyNotify) {
        state->window = nullptr;
        return;
    }
    if (event->type != ConfigureNotify ||
        (event->xconfigure.width == state->width && event->xconfigure.height == state->height)) {
        return;
    }
    state->width = event->xconfigure.width;
    state->height = event->xconfigure.height;
    run_in_background(state->interp, [state] { state->on_resized(state->width, state->height); });
}

}  // namespace

SizeWatch::SizeWatch(Tcl_Interp* interp, std::string_view path,
                     std::function<void(int, int)> on_resized) {
    Tk_Window window = window_named(interp, path);
    if (window == nullptr) {
        throw CommandError(result_text(interp));
    }
    state_.reset(
        new State{interp, window, std::move(on_resized), Tk_Width(window), Tk_Height(window)});
    Tk_CreateEventHandler(window, StructureNotifyMask, on_size_event, state_.get());
}

SizeWatch::~SizeWatch() {
    if (state_->window != nullptr) {
        Tk_DeleteEventHandler(state_->window, StructureNotifyMask, on_size_event, state_.get());
    }
}

struct Command::Token {
    Tcl_Command command;
    Tcl_Interp* interp;
};

Command::Command(Tcl_Interp* interp, std::string name, std::function<void()> action)
    : name_(std::move(name)), token_(new Token{nullptr, interp}) {
    token_->command = Tcl_CreateObjCommand(interp, name_.c_str(), run_command,
                                           new CommandAction{std::move(action)}, delete_command);
}

Command::~Command() {
    Tcl_DeleteCommandFromToken(token_->interp, token_->command);
    delete token_;
}

void Toolkit::InterpDeleter::operator()(Tcl_Interp* interp) const {
    Tcl_DeleteInterp(interp);
}

Toolkit::Toolkit(const char* program_path) {
    Tcl_FindExecutable(program_path);
    interp_.reset(Tcl_CreateInterp());
    // The program takes no arguments; Tk_Init would read argv as its own options.
    Tcl_SetVar2Ex(interp_.get(), "argv", nullptr, Tcl_NewListObj(0, nullptr), TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp_.get(), "argc", nullptr, Tcl_NewIntObj(0), TCL_GLOBAL_ONLY);
    // A package that carries the toolkit's scripts names them, as Tcl and Tk ask programs that
    // embed them to do: no other Tcl on the machine, nor TCL_LIBRARY or TK_LIBRARY, then
    // changes what the kiosk runs.
    if (const auto executable = executable_path()) {
        if (const auto folder = package_library_folder(*executable)) {
            call({"set", "tcl_library", path_utf8(*folder / ("tcl" TCL_VERSION))});
            call({"set", "tk_library", path_utf8(*folder / ("tk" TK_VERSION))});
        }
    }
    if (Tcl_Init(interp_.get()) != TCL_OK || Tk_Init(interp_.get()) != TCL_OK) {
        throw StartError(result_text(interp_.get()));
    }
    // Nothing may end the process behind the back of the C++ destructors.
    Tcl_DeleteCommand(interp_.get(), "exit");
    taps_ = std::make_unique<Taps>(*this, interp_.get());
}

Toolkit::~Toolkit() = default;

void Toolkit::check(int status) const {
    if (status != TCL_OK) {
        throw CommandError(result_text(interp_.get()));
    }
}

Value Toolkit::call(std::initializer_list<Value> words) {
    std::vector<Tcl_Obj*> objects;
    objects.reserve(words.size());
    for (const Value& word : words) {
        objects.push_back(word.get());
    }
    check(Tcl_EvalObjv(interp_.get(), static_cast<int>(objects.size()), objects.data(),
                       TCL_EVAL_GLOBAL));
    return Value::adopt(Tcl_GetObjResult(interp_.get()));
}

std::unique_ptr<Command> Toolkit::create_command(std::string name, std::function<void()> action) {
    return std::make_unique<Command>(interp_.get(), std::move(name), std::move(action));
}

void Toolkit::set_variable(std::string_view name, std::string_view utf8) {
    const Value variable_name(name);
    const bool set = Tcl_ObjSetVar2(interp_.get(), variable_name.get(), nullptr, Value(utf8).get(),
                                    TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG) != nullptr;
    check(set ? TCL_OK : TCL_ERROR);
}

std::string Toolkit::variable(std::string_view name) {
    const Value variable_name(name);
    Tcl_Obj* value = Tcl_ObjGetVar2(interp_.get(), variable_name.get(), nullptr,
                                    TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
    check(value != nullptr ? TCL_OK : TCL_ERROR);
    return Value::adopt(value).text();
}

bool Toolkit::has_main_window() const {
    return Tk_MainWindow(interp_.get()) != nullptr;
}

void Toolkit::message_box(DialogIcon icon, std::string_view title, std::string_view message) {
    try {
        // A dialog must belong to a main window that has been shown: on Windows, one whose
        // owner was never shown hands the keyboard to no window when it closes, and the main
        // window then takes no typing. Tk's own dialog shows pending windows the same way.
        call({"update", "idletasks"});
        call({"tk_messageBox", "-type", "ok", "-icon",
              icon == DialogIcon::warning ? "warning" : "error", "-title", title, "-message",
              message, "-parent", "."});
    } catch (const CommandError&) {
        if (has_main_window()) {
            throw;
        }
    }
}

void Toolkit::watch_window(std::string_view path, std::function<void()> on_mapped,
                           std::function<void()> on_destroyed) {
    Tk_Window window = window_named(interp_.get(), path);
    check(window != nullptr ? TCL_OK : TCL_ERROR);
    Tk_CreateEventHandler(
        window, StructureNotifyMask, on_structure_event,
        new WindowWatch{interp_.get(), std::move(on_mapped), std::move(on_destroyed)});
}

namespace {

// The window that passes the focus through, until it is destroyed.
struct FocusPass {
    Toolkit* toolkit;
    Tcl_Interp* interp;
    std::string path;
    std::optional<Timer> give_up;
    bool closing = false;
};

void close_focus_pass(ClientData data) {
    auto* pass = static_cast<FocusPass*>(data);
    run_in_background(pass->interp, [pass] { pass->toolkit->call({"destroy", pass->path}); });
}

void schedule_close(FocusPass* pass) {
    if (!pass->closing) {
        pass->closing = true;
        Tcl_DoWhenIdle(close_focus_pass, pass);
    }
}

void on_focus_pass_event(ClientData data, XEvent* event) {
    auto* pass = static_cast<FocusPass*>(data);
    if (event->type == FocusIn) {
        schedule_close(pass);
    } else if (event->type == DestroyNotify) {
        if (pass->closing) {
            Tcl_CancelIdleCall(close_focus_pass, pass);
        }
        delete pass;
    }
}

}  // namespace

void Toolkit::pass_focus_through(std::string_view owner) {
    const std::string path = (owner == "." ? std::string() : std::string(owner)) + ".focus_pass";
    call({"toplevel", path, "-width", "1", "-height", "1", "-background",
          call({owner, "cget", "-background"})});
    call({"wm", "geometry", path, "1x1+0+0"});
    auto* pass = new FocusPass{this, interp_.get(), path, std::nullopt};
    pass->give_up.emplace(3000, [pass] { schedule_close(pass); });
    Tk_CreateEventHandler(window_named(interp_.get(), path), FocusChangeMask | StructureNotifyMask,
                          on_focus_pass_event, pass);
}

std::unique_ptr<SizeWatch> Toolkit::watch_size(std::string_view path,
                                               std::function<void(int, int)> on_resized) {
    return std::make_unique<SizeWatch>(interp_.get(), path, std::move(on_resized));
}

void Toolkit::on_tap(std::string_view path, std::function<void()> action) {
    taps_->add(path, std::move(action), false, "");
}

void Toolkit::answer_taps(std::string_view button, std::string_view pressed_background) {
    const std::string path(button);
    taps_->add(
        path,
        [this, path] {
            call({path, "invoke"});
        },
        true, std::string(pressed_background));
    // The taps take the place of Tk's own press and release of its buttons, which would invoke
    // the button a second time.
    for (const char* event : {"<ButtonPress-1>", "<ButtonRelease-1>"}) {
        call({"bind", path, event, "break"});
    }
}

void Toolkit::put_photo(std::string_view image_name, int width, int height,
                        const unsigned char* rgba) {
    const std::string name(image_name);
    Tk_PhotoHandle photo = Tk_FindPhoto(interp_.get(), name.c_str());
    if (photo == nullptr) {
        throw CommandError("no photo image \"" + name + "\"");
    }
    // Tk only reads the block's pixels.
    Tk_PhotoImageBlock block{
        const_cast<unsigned char*>(rgba), width, height, 4 * width, 4, {0, 1, 2, 3}};
    check(Tk_PhotoPutBlock(interp_.get(), photo, &block, 0, 0, width, height,
                           TK_PHOTO_COMPOSITE_SET));
}

void Toolkit::run_main_loop() {
    Tk_MainLoop();
}

bool Toolkit::process_event(bool wait) {
    return Tcl_DoOneEvent(wait ? TCL_ALL_EVENTS : TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0;
}

}  // namespace kiosk::tk
