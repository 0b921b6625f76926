#pragma once

#include <initializer_list>
#include <span>

#include "ui/tk/value.h"

struct Tcl_Interp;

namespace kiosk::tk {

enum class EvaluationLevel { global, caller };

// Runs one command given as separate words, none of them parsed as script, at global level or
// in the context of the command that calls it. A standard Tcl result: the command's result or
// error is in the interpreter's result.
int evaluate_words(Tcl_Interp* interp, std::span<const Value> words,
                   EvaluationLevel level = EvaluationLevel::global);

inline int evaluate_words(Tcl_Interp* interp, std::initializer_list<Value> words) {
    return evaluate_words(interp, std::span(words.begin(), words.size()));
}

}  // namespace kiosk::tk
