#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/data_preload.h"
#include "app/indexed_records.h"
#include "app/logo_preload.h"
#include "data/records.h"
#include "ui/tk/named_resource.h"
#include "ui/tk/toolkit.h"
#include "ui/tk/window.h"

namespace kiosk {

// The kiosk: its records, fonts and logo, and the main window's widgets.
class ApplicationGUI {
public:
    // Builds the kiosk in the main window `main_window`; a missing or bad resource file is reported
    // and the kiosk starts without it.
    // With `data_preload` or `logo_preload`, takes the data file or the logo from it when it
    // read the file the lookup finds.
    explicit ApplicationGUI(tk::Window main_window,
                            std::unique_ptr<DataPreload> data_preload = nullptr,
                            std::unique_ptr<LogoPreload> logo_preload = nullptr);
    ApplicationGUI(const ApplicationGUI&) = delete;
    ApplicationGUI& operator=(const ApplicationGUI&) = delete;

    // Where the resource file `relative_path` is looked for; logs the lookup.
    std::filesystem::path resource_path(std::string_view relative_path) const;

    void load_data();
    void load_logo();
    void create_widgets();
    // The search button's action.
    void search();

private:
    tk::Toolkit& toolkit() const { return root.toolkit(); }
    // The records; waits until their index is built.
    const Records& records();
    void warn(std::string_view title, std::string_view message) const;

    tk::Window root;
    tk::Font default_font;
    tk::Font title_font;
    tk::Font result_font;
    std::unique_ptr<DataPreload> preloaded_data;
    std::unique_ptr<LogoPreload> preloaded_logo;
    // Shared with the main window's map handler, which starts the index.
    std::shared_ptr<IndexedRecords> data = std::make_shared<IndexedRecords>();
    std::optional<tk::Picture> logo;
    std::string name_entry;
    std::string country_entry;
    std::string search_button;
    std::string result_label;
    const std::string result_var = "result_var";  // the Tcl variable behind the status line
    std::unique_ptr<tk::Command> search_command;
};

}  // namespace kiosk
