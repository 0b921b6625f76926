#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/display_scale.h"
#include "ui/result_popup.h"
#include "ui/tk/window.h"
#include "ui/window_mode.h"

namespace kiosk {

// The result text of the record for a trimmed, non-empty name and country; nothing on a miss.
using FindMatch =
    std::function<std::optional<std::string>(std::string_view name, std::string_view country)>;

// The main window's part in a search.
struct SearchForm {
    tk::Window root;
    std::string name_entry;
    std::string country_entry;
    std::string result_var;  // the Tcl variable the status line shows
    PopupFonts popup_fonts;
    DisplayScale scale;  // of the popup's offset and its sizes, grown with the main window
    WindowMode mode;
    // Whether the first field takes the keys again after the popup, or the first empty field
    // after the warning: where a player types on the kiosk's own keyboard or in kiosk mode.
    bool keys_back_to_form;
    // Shows a warning with a title and a text, and returns once it is answered.
    std::function<void(std::string_view title, std::string_view message)> warn;
};

// What the search button does: refuses an empty field with a warning, looks the trimmed pair up
// with `find_match`, and opens the result popup on a hit or says so in the status line on a miss.
void run_search(const SearchForm& form, const FindMatch& find_match);

}  // namespace kiosk
