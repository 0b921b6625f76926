#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "ui/tk/value.h"

struct Tcl_Interp;

namespace kiosk::tk {

enum class DialogIcon { warning, error };

class Taps;

// A Tcl command whose work is done in C++; deleted from the interpreter with this handle.
class Command {
public:
    Command(Tcl_Interp* interp, std::string name, std::function<void()> action);
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    ~Command();

    const std::string& name() const { return name_; }

private:
    struct Token;
    std::string name_;
    Token* token_;
};

// Calls an action with a window's width and height whenever its size changes, until the
// window or this handle goes.
class SizeWatch {
public:
    SizeWatch(Tcl_Interp* interp, std::string_view path, std::function<void(int, int)> on_resized);
    SizeWatch(const SizeWatch&) = delete;
    SizeWatch& operator=(const SizeWatch&) = delete;
    ~SizeWatch();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The Tcl interpreter with Tk loaded: the one owner of every Tcl and Tk call of the program.
// Every command is called as a list of separate words; no script is ever built from text.
class Toolkit {
public:
    // Starts Tcl and Tk with no arguments of their own. Throws StartError with Tk's reason
    // when it cannot start, for instance without a display.
    explicit Toolkit(const char* program_path);
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;
    ~Toolkit();

    // Calls one Tk command; throws CommandError with the interpreter's result on failure.
    Value call(std::initializer_list<Value> words);

    // Registers `name` as a command that runs `action`; a failure inside becomes a Tcl error.
    std::unique_ptr<Command> create_command(std::string name, std::function<void()> action);

    void set_variable(std::string_view name, std::string_view utf8);
    std::string variable(std::string_view name);

    // Whether the main window is still there: the player may close it at any time.
    bool has_main_window() const;

    // A modal message box with one OK button, over the main window, which is shown first when it
    // has not been yet; returns once it is dismissed, or once the main window has been closed
    // while it was open.
    void message_box(DialogIcon icon, std::string_view title, std::string_view message);

    // Calls `on_mapped` whenever the window `path` is mapped and `on_destroyed` once when it
    // is destroyed; both are dropped with the window.
    void watch_window(std::string_view path, std::function<void()> on_mapped,
                      std::function<void()> on_destroyed);

    // Shows a window of its own over `owner` and closes it once the window system has focused
    // it, or after a few seconds; the window system then focuses `owner` again. cage gives a
    // window the pointer where it rests each time it focuses one, but cage 0.2 gave Xwayland's
    // first window none at its start: the pointer entered it only with the first tap, and a
    // touch screen's tap, its move and press in one, came as an entry without a move, whose
    // press, and a tap on the same spot after it, Xwayland places where its pointer was before.
    // Given the pointer this way, the window sees each tap's move.
    void pass_focus_through(std::string_view owner);

    // Calls `on_resized` with the new width and height each time the window `path` changes size.
    std::unique_ptr<SizeWatch> watch_size(std::string_view path,
                                          std::function<void(int, int)> on_resized);

    // Runs `action` at each tap on the window `path`, a tap being where it is released (a touch
    // screen's press can come where the pointer was before the tap's move), while no grab keeps
    // the window from input. Dropped with the window.
    void on_tap(std::string_view path, std::function<void()> action);
    // Makes the Tk button `button` answer each tap on it, whether or not the pointer came into it
    // before (Tk's own buttons answer only a press and release on a button the pointer entered),
    // and show sunken, in `pressed_background` when one is given, while pressed.
    void answer_taps(std::string_view button, std::string_view pressed_background = {});

    // Copies straight RGBA pixels, rows from the top, into the photo image `image_name`.
    void put_photo(std::string_view image_name, int width, int height, const unsigned char* rgba);

    // Handles events until the main window has been destroyed.
    void run_main_loop();
    // Handles one pending event, waiting for one when `wait` is set; false when none was there.
    bool process_event(bool wait);

private:
    struct InterpDeleter {
        void operator()(Tcl_Interp* interp) const;
    };
    // Throws CommandError with the interpreter's result unless `status` is TCL_OK.
    void check(int status) const;

    // Before the interpreter, so that it outlives the windows that go with it.
    std::unique_ptr<Taps> taps_;
    std::unique_ptr<Tcl_Interp, InterpDeleter> interp_;
};

}  // namespace kiosk::tk
