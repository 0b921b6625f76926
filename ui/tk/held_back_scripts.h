#pragma once

#include <filesystem>
#include <vector>

#include "ui/tk/value.h"

struct Tcl_Interp;
struct Tcl_Obj;

namespace kiosk::tk {

// Tk's start script also loads the bindings of widget classes the kiosk never shows and the
// themed widget set, which only the message dialogs use: some 10 ms of a 70 ms start. Those
// files are held back while the script runs and loaded once the main window is shown or before
// the first dialog, whichever comes first; the interpreter then holds all Tk's start leaves.
class HeldBackScripts {
public:
    explicit HeldBackScripts(Tcl_Interp* interp) : interp_(interp) {}
    HeldBackScripts(const HeldBackScripts&) = delete;
    HeldBackScripts& operator=(const HeldBackScripts&) = delete;

    // Runs Tk's start script, found as Tk's own tkInit finds it, with those files held back.
    // A standard Tcl result.
    int run_tk_start_script();

    // Loads what was held back, in Tk's order, once. A standard Tcl result.
    int load();

private:
    static int source_or_hold_back(void* data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
    bool holds_back(const std::filesystem::path& file) const;

    Tcl_Interp* interp_;
    std::vector<std::vector<Value>> held_back_;  // each the words of one `source` call
};

}  // namespace kiosk::tk
