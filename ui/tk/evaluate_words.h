#pragma once

#include <initializer_list>

#include "ui/tk/value.h"

struct Tcl_Interp;

namespace kiosk::tk {

// Runs one command given as separate words, none of them parsed as script, at global level.
// A standard Tcl result: the command's result or error is in the interpreter's result.
int evaluate_words(Tcl_Interp* interp, std::initializer_list<Value> words);

}  // namespace kiosk::tk
