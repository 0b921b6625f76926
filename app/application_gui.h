#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/data_preload.h"
#include "app/indexed_records.h"
#include "ui/display_scale.h"
#include "ui/main_window.h"
#include "ui/tk/named_resource.h"
#include "ui/tk/toolkit.h"
#include "ui/tk/window.h"

namespace kiosk {

// The kiosk: its records, fonts and logo, and the main window's widgets.
class ApplicationGUI {
public:
    // Builds the kiosk in the main window `main_window`, with its records from `data_file`; a
    // missing or bad resource file is reported and the kiosk starts without it.
    ApplicationGUI(tk::Window main_window, DataPreload data_file);
    ApplicationGUI(const ApplicationGUI&) = delete;
    ApplicationGUI& operator=(const ApplicationGUI&) = delete;

    // Where the resource file `relative_path` is looked for; logs the lookup.
    static std::filesystem::path resource_path(std::string_view relative_path);

private:
    tk::Toolkit& toolkit() const { return root.toolkit(); }
    void load_data();
    void load_logo();
    void create_widgets();
    // The search button's action.
    void search();
    void warn(std::string_view title, std::string_view message) const;

    tk::Window root;
    DisplayScale scale;  // of every pixel size, worked out once
    tk::Font default_font;
    tk::Font title_font;
    tk::Font result_font;
    std::optional<DataPreload> data_file;  // until load_data takes its records
    std::unique_ptr<IndexedRecords> data = std::make_unique<IndexedRecords>();
    std::optional<tk::Photo> logo;
    MainWindowWidgets widgets;
    const std::string result_var = "result_var";  // the Tcl variable behind the status line
    std::unique_ptr<tk::Command> search_command;
};

}  // namespace kiosk
