#include "ui/tk/evaluate_words.h"

#include <tcl.h>

#include <vector>

namespace kiosk::tk {

int evaluate_words(Tcl_Interp* interp, std::span<const Value> words, EvaluationLevel level) {
    std::vector<Tcl_Obj*> objects;
    objects.reserve(words.size());
    for (const Value& word : words) {
        objects.push_back(word.get());
    }
    return Tcl_EvalObjv(interp, static_cast<int>(objects.size()), objects.data(),
                        level == EvaluationLevel::global ? TCL_EVAL_GLOBAL : 0);
}

}  // namespace kiosk::tk
