#pragma once

#include <optional>
#include <string>

#include "ui/display_scale.h"
#include "ui/tk/named_resource.h"
#include "ui/tk/window.h"

namespace kiosk {

// The paths of the main window's widgets that the kiosk works with afterwards.
struct MainWindowWidgets {
    std::string logo_label;  // empty without a logo
    std::string name_entry;
    std::string country_entry;
    std::string search_button;
    std::string result_label;
};

// What the main window shows besides its fixed texts.
struct MainWindowContent {
    const tk::Font& font;
    std::optional<std::string> logo_image;  // a Tk image's name; no logo row without it
    std::string search_command;             // the Tcl command the search button runs
    std::string result_var;                 // the Tcl variable the status line shows
    DisplayScale scale;                     // of the paddings
};

// Lays the main window's widgets out in `root` with the grid, top to bottom: the logo, the
// name and country fields with their labels, the search button and the status line, which
// starts empty.
MainWindowWidgets create_main_window_widgets(const tk::Window& root,
                                             const MainWindowContent& content);

// Gives the widgets the paddings of `scale`, as the content grows or shrinks with its window.
void set_main_window_paddings(const tk::Window& root, const MainWindowWidgets& widgets,
                              const DisplayScale& scale);

// Puts `widget` under the form, as wide as it.
void place_under_form(const tk::Window& root, const std::string& widget);

// Where the content stands in a main window larger than its design: in the middle, the box
// around what it shows centered both ways; at design size in the top left corner, as designed.
void center_main_window_content(const tk::Window& root, bool centered);

}  // namespace kiosk
