#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/data_preload.h"
#include "app/indexed_records.h"
#include "app/options.h"
#include "room/room_connection.h"
#include "room/room_settings.h"
#include "ui/display_scale.h"
#include "ui/main_window.h"
#include "ui/on_screen_keyboard.h"
#include "ui/rgba_image.h"
#include "ui/tk/named_resource.h"
#include "ui/tk/thread_handoff.h"
#include "ui/tk/timer.h"
#include "ui/tk/toolkit.h"
#include "ui/tk/window.h"
#include "ui/window_mode.h"

namespace kiosk {

// The kiosk: its records, fonts and logo, and the main window's widgets.
class ApplicationGUI {
public:
    // Builds the kiosk in the main window `main_window`, with its records from `data_file`; a
    // missing or bad resource file is reported and the kiosk starts without it.
    ApplicationGUI(tk::Window main_window, DataPreload data_file, KioskOptions options = {});
    ApplicationGUI(const ApplicationGUI&) = delete;
    ApplicationGUI& operator=(const ApplicationGUI&) = delete;

    // Where the resource file `relative_path` is looked for; logs the lookup.
    static std::filesystem::path resource_path(std::string_view relative_path);

private:
    tk::Toolkit& toolkit() const { return root.toolkit(); }
    void load_data();
    void load_logo();
    void create_widgets();
    // Grows the content by the largest quarter step that fits a window of `width` x `height`,
    // and centers it in a window larger than the design; in kiosk mode a small screen shrinks it.
    void fit_to_window(int width, int height);
    // The scale of the content's pixel sizes: the display's, grown with the window.
    DisplayScale content_scale() const { return scale.grown(content_step); }
    // Whether the kiosk gives the keys to the form's fields itself: to the first field at the
    // start and after a popup, as a player at a touch screen or a machine that is the kiosk
    // expects; on a desktop the player clicks the field.
    bool keys_to_form() const { return with_keyboard || mode == WindowMode::kiosk; }
    // The search button's action.
    void search();
    void warn(std::string_view title, std::string_view message) const;
    // A message box, or in kiosk mode a panel over the content; returns once it is answered.
    void show_message(tk::DialogIcon icon, std::string_view title, std::string_view message) const;
    // Fills the screen, and keeps the kiosk open at a close request.
    void fill_screen();
    // The room settings beside the data file, when there are any.
    void load_room_settings();
    // Connects to the room's broker once the window is on the screen, so that the game is
    // never held up by the network.
    void connect_room_when_shown();
    void connect_room();
    // A command of the game master's, on the toolkit's thread.
    void obey(const room::RoomCommand& command);
    // The kiosk as a new team finds it: no popup, hint or message, the fields and the status
    // line empty, the first field with the keys.
    void reset_for_new_team();

    tk::Window root;
    WindowMode mode;
    bool with_keyboard;
    KeyboardLayout keyboard_layout;
    DisplayScale scale;       // of the display, worked out once
    double content_step = 1;  // by which the content grows with its window
    bool centered = false;
    tk::Font default_font;
    tk::Font title_font;
    tk::Font result_font;
    std::optional<DataPreload> data_file;  // until load_data takes its records
    std::unique_ptr<IndexedRecords> data = std::make_unique<IndexedRecords>();
    std::optional<RgbaImage> logo_picture;  // as the file has it, scaled again as the step changes
    std::optional<tk::Photo> logo;
    MainWindowWidgets widgets;
    std::unique_ptr<OnScreenKeyboard> keyboard;   // with --on-screen-keyboard
    const std::string result_var = "result_var";  // the Tcl variable behind the status line
    std::unique_ptr<tk::Command> search_command;
    std::unique_ptr<tk::SizeWatch> size_watch;
    std::unique_ptr<tk::Command> ignore_close_command;
    std::optional<room::RoomSettings> room_settings;
    std::unique_ptr<tk::ThreadHandoff> room_commands;  // from the connection's thread
    std::optional<tk::Timer> focus_after_reset;
    // Last, so that it goes first: its thread hands no more commands over once it has gone.
    std::unique_ptr<room::RoomConnection> room;
};

}  // namespace kiosk
