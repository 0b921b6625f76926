#include "ui/tk/toolkit.h"

#include <tcl.h>
#include <tk.h>

#include <exception>
#include <system_error>
#include <thread>

#include "ui/tk/errors.h"
#include "ui/tk/evaluate_words.h"
#include "ui/tk/font_configuration.h"
#include "ui/tk/held_back_scripts.h"
#include "ui/tk/picture_type.h"

namespace kiosk::tk {
namespace {

std::string result_text(Tcl_Interp* interp) {
    return Value::adopt(Tcl_GetObjResult(interp)).text();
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
        Tcl_SetObjResult(interp, Value(error.what()).get());
        status = TCL_ERROR;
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
        Tcl_SetObjResult(interp, Value(error.what()).get());
        Tcl_BackgroundException(interp, TCL_ERROR);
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

// What runs on a second thread while Tk loads its scripts.
void work_beside_scripts(const std::function<void()>& beside_scripts) {
    load_font_configuration();
    if (!beside_scripts) {
        return;
    }
    try {
        beside_scripts();
    } catch (const std::exception&) {
        // Only work ahead of time: what failed is done again in turn.
    }
}

// What Tk's start is to do once it has opened the display.
struct TkStart {
    std::function<void()> once_display_open;
    HeldBackScripts* scripts;
};

// Tk's start runs a command tkInit, when one is defined, in place of its own search for
// tk.tcl, once it has opened the display (tkWindow.c).
int run_tk_init(ClientData data, Tcl_Interp* interp, int, Tcl_Obj* const*) {
    Tcl_DeleteCommand(interp, "tkInit");
    auto* start = static_cast<TkStart*>(data);
    try {
        start->once_display_open();
    } catch (const std::exception& error) {
        Tcl_SetObjResult(interp, Value(error.what()).get());
        return TCL_ERROR;
    }
    return start->scripts->run_tk_start_script();
}

}  // namespace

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

Toolkit::Toolkit(const char* program_path, const std::function<void()>& beside_scripts) {
    Tcl_FindExecutable(program_path);
    interp_.reset(Tcl_CreateInterp());
    if (Tcl_Init(interp_.get()) != TCL_OK) {
        throw StartError(result_text(interp_.get()));
    }
    // The program takes no arguments; Tk_Init would read argv as its own options.
    Tcl_SetVar2Ex(interp_.get(), "argv", nullptr, Tcl_NewListObj(0, nullptr), TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp_.get(), "argc", nullptr, Tcl_NewIntObj(0), TCL_GLOBAL_ONLY);
    held_back_scripts_ = std::make_unique<HeldBackScripts>(interp_.get());
    start_tk(beside_scripts);
    watch_window(
        ".", [this] { load_held_back_scripts(); }, [] {});
    register_picture_type();
    // Nothing may end the process behind the back of the C++ destructors.
    Tcl_DeleteCommand(interp_.get(), "exit");
}

Toolkit::~Toolkit() = default;

void Toolkit::start_tk(const std::function<void()>& beside_scripts) {
    std::jthread worker;  // joined as start_tk returns
    TkStart start{[&] {
                      try {
                          worker = std::jthread(work_beside_scripts, std::cref(beside_scripts));
                      } catch (const std::system_error&) {
                          // No second thread to be had: Tk loads the font configuration with
                          // its first font.
                      }
                  },
                  held_back_scripts_.get()};
    Tcl_CreateObjCommand(interp_.get(), "tkInit", run_tk_init, &start, nullptr);
    const int status = Tk_Init(interp_.get());
    Tcl_DeleteCommand(interp_.get(), "tkInit");  // still there when Tk failed before running it
    if (status != TCL_OK) {
        throw StartError(result_text(interp_.get()));
    }
}

Value Toolkit::call(std::initializer_list<Value> words) {
    if (evaluate_words(interp_.get(), words) != TCL_OK) {
        throw CommandError(result_text(interp_.get()));
    }
    return Value::adopt(Tcl_GetObjResult(interp_.get()));
}

std::unique_ptr<Command> Toolkit::create_command(std::string name, std::function<void()> action) {
    return std::make_unique<Command>(interp_.get(), std::move(name), std::move(action));
}

void Toolkit::set_variable(std::string_view name, std::string_view utf8) {
    const Value variable_name(name);
    if (Tcl_ObjSetVar2(interp_.get(), variable_name.get(), nullptr, Value(utf8).get(),
                       TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG) == nullptr) {
        throw CommandError(result_text(interp_.get()));
    }
}

std::string Toolkit::variable(std::string_view name) {
    const Value variable_name(name);
    Tcl_Obj* value = Tcl_ObjGetVar2(interp_.get(), variable_name.get(), nullptr,
                                    TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
    if (value == nullptr) {
        throw CommandError(result_text(interp_.get()));
    }
    return Value::adopt(value).text();
}

void Toolkit::load_held_back_scripts() {
    if (held_back_scripts_->load() != TCL_OK) {
        throw CommandError(result_text(interp_.get()));
    }
}

void Toolkit::message_box(DialogIcon icon, std::string_view title, std::string_view message) {
    load_held_back_scripts();
    call({"tk_messageBox", "-type", "ok", "-icon",
          icon == DialogIcon::warning ? "warning" : "error", "-title", title, "-message", message});
}

void Toolkit::watch_window(std::string_view path, std::function<void()> on_mapped,
                           std::function<void()> on_destroyed) {
    const std::string window_path(path);
    Tk_Window window =
        Tk_NameToWindow(interp_.get(), window_path.c_str(), Tk_MainWindow(interp_.get()));
    if (window == nullptr) {
        throw CommandError(result_text(interp_.get()));
    }
    Tk_CreateEventHandler(
        window, StructureNotifyMask, on_structure_event,
        new WindowWatch{interp_.get(), std::move(on_mapped), std::move(on_destroyed)});
}

void Toolkit::put_picture(std::string_view image_name, int width, int height,
                          const unsigned char* rgba) {
    const std::string name(image_name);
    if (put_picture_pixels(interp_.get(), name.c_str(), width, height, rgba) != TCL_OK) {
        throw CommandError(result_text(interp_.get()));
    }
}

void Toolkit::run_main_loop() {
    Tk_MainLoop();
}

bool Toolkit::process_event(bool wait) {
    return Tcl_DoOneEvent(wait ? TCL_ALL_EVENTS : TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0;
}

}  // namespace kiosk::tk
