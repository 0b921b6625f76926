#pragma once

#include <optional>
#include <string>

#include "ui/display_scale.h"
#include "ui/tk/named_resource.h"
#include "ui/tk/window.h"

namespace kiosk {

// The paths of the main window's widgets that the kiosk works with afterwards.
struct MainWindowWidgets {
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

}  // namespace kiosk
