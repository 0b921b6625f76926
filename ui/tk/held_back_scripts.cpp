#include "ui/tk/held_back_scripts.h"

#include <tcl.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "ui/tk/evaluate_words.h"

namespace kiosk::tk {
namespace {

// What Tcl's own source command is called while Tk's start script runs.
constexpr const char* tcl_source = "kiosk_tcl_source";

// Files of Tk's library, beside its start script, that the main window does without: the
// bindings of widget classes the kiosk never creates and the dialogs' icons.
constexpr std::array<std::string_view, 8> held_back_library_files = {
    "icons.tcl", "listbox.tcl", "menu.tcl",    "panedwindow.tcl",
    "scale.tcl", "scrlbar.tcl", "spinbox.tcl", "text.tcl"};

// The themed widget set's first file, in the folder of that name, loads all the rest of it.
constexpr std::string_view themed_widgets_file = "ttk.tcl";

}  // namespace

int HeldBackScripts::run_tk_start_script() {
    if (evaluate_words(interp_, {"rename", "source", tcl_source}) != TCL_OK) {
        return TCL_ERROR;
    }
    Tcl_CreateObjCommand(interp_, "source", source_or_hold_back, this, nullptr);
    // What Tk's own tkInit does.
    const int status = Tcl_EvalEx(
        interp_, "tcl_findLibrary tk $tk_version $tk_patchLevel tk.tcl TK_LIBRARY tk_library", -1,
        TCL_EVAL_GLOBAL);
    Tcl_InterpState result = Tcl_SaveInterpState(interp_, status);
    Tcl_DeleteCommand(interp_, "source");
    evaluate_words(interp_, {"rename", tcl_source, "source"});
    return Tcl_RestoreInterpState(interp_, result);
}

int HeldBackScripts::source_or_hold_back(void* data, Tcl_Interp* interp, int objc,
                                         Tcl_Obj* const objv[]) {
    auto* self = static_cast<HeldBackScripts*>(data);
    std::vector<Value> words;
    words.reserve(objc);
    for (int i = 0; i < objc; ++i) {
        words.push_back(Value::adopt(objv[i]));
    }
    const std::filesystem::path file = objc > 1 ? words.back().text() : std::string();
    if (!self->holds_back(file)) {
        words.front() = Value(tcl_source);
        return evaluate_words(interp, words, EvaluationLevel::caller);
    }
    self->held_back_.push_back(words);
    if (file.filename() != themed_widgets_file) {
        return TCL_OK;
    }
    // The themed widget set's fonts file gives Tk's named fonts, such as the labels' default
    // TkDefaultFont, their faces and sizes, which the main window needs; loaded again with the
    // rest of the set, it leaves them as they are.
    words.front() = Value(tcl_source);
    words.back() = Value((file.parent_path() / "fonts.tcl").string());
    return evaluate_words(interp, words, EvaluationLevel::caller);
}

bool HeldBackScripts::holds_back(const std::filesystem::path& file) const {
    Tcl_Obj* tk_library_value = Tcl_GetVar2Ex(interp_, "tk_library", nullptr, TCL_GLOBAL_ONLY);
    if (tk_library_value == nullptr || file.empty()) {
        return false;
    }
    const std::filesystem::path tk_library =
        std::filesystem::path(Value::adopt(tk_library_value).text()).lexically_normal();
    const std::filesystem::path folder = file.parent_path().lexically_normal();
    if (file.filename() == themed_widgets_file) {
        return folder == tk_library / "ttk";
    }
    return folder == tk_library &&
           std::ranges::find(held_back_library_files, file.filename().string()) !=
               held_back_library_files.end();
}

int HeldBackScripts::load() {
    const auto held_back = std::move(held_back_);
    held_back_.clear();
    for (const auto& words : held_back) {
        if (evaluate_words(interp_, words) != TCL_OK) {
            return TCL_ERROR;
        }
    }
    return TCL_OK;
}

}  // namespace kiosk::tk
