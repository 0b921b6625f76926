#include "app/application_gui.h"

#include <cmath>
#include <utility>

#include "app/log.h"
#include "app/resource_location.h"
#include "app/session_notice.h"
#include "platform/path_text.h"
#include "ui/hint_panel.h"
#include "ui/logo_image.h"
#include "ui/message_panel.h"
#include "ui/search.h"

namespace kiosk {
namespace {

// The main window's size and the fonts' sizes in points as designed, at 96 DPI.
constexpr int design_width = 700;
constexpr int design_height = 600;
constexpr int default_points = 20;
constexpr int title_points = 24;
constexpr int result_points = 20;

int grown_points(int points, double step) {
    return static_cast<int>(std::lround(points * step));
}

// How many of the game master's commands may wait for the toolkit; a flood beyond is dropped.
constexpr std::size_t waiting_commands = 16;

}  // namespace

ApplicationGUI::ApplicationGUI(tk::Window main_window, DataPreload data_file_to_load,
                               KioskOptions options)
    : root(std::move(main_window)),
      mode(options.mode),
      with_keyboard(options.on_screen_keyboard),
      keyboard_layout(options.keyboard_layout),
      scale(DisplayScale::of(toolkit())),
      default_font(toolkit(), "Arial", default_points, "normal"),
      title_font(toolkit(), "Arial", title_points, "bold"),
      result_font(toolkit(), "Arial", result_points, "normal"),
      data_file(std::move(data_file_to_load)) {
    toolkit().call({"wm", "title", root.path(), "Velkorand Escaperoom"});
    toolkit().call(
        {"wm", "geometry", root.path(),
         std::to_string(scale(design_width)) + "x" + std::to_string(scale(design_height))});
    if (mode == WindowMode::kiosk) {
        fill_screen();
    }
    for (const auto step :
         {&ApplicationGUI::load_data, &ApplicationGUI::load_logo, &ApplicationGUI::create_widgets,
          &ApplicationGUI::load_room_settings, &ApplicationGUI::connect_room_when_shown}) {
        // The player may close the main window while a start-up dialog is open: the start ends.
        if (!toolkit().has_main_window()) {
            return;
        }
        (this->*step)();
    }
}

std::filesystem::path ApplicationGUI::resource_path(std::string_view relative_path) {
    const ResourceBase base = current_resource_base();
    log_line((base.from_package ? "Using package directory: " : "Using current directory: ") +
             path_utf8(base.folder));
    auto full_path = base.folder / relative_path;
    log_line("Looking for resource at: " + path_utf8(full_path));
    std::error_code error;
    log_line(std::string("File exists: ") +
             (std::filesystem::exists(full_path, error) ? "True" : "False"));
    return full_path;
}

void ApplicationGUI::load_data() {
    DataFileLoad load = data_file->take(log_line);
    data_file.reset();
    if (load.error) {
        log_line(*load.error);
        show_message(tk::DialogIcon::error, "Error", *load.error);
        return;
    }
    // The index is built while the window opens; a search before it is done waits for it.
    data = std::make_unique<IndexedRecords>(std::move(load.records));
    log_line("Loaded " + std::to_string(data->size()) + " entries from data file");
    if (data->size() == 0) {
        warn("Waarschuwing", "Geen gegevens geladen uit bestand. Controleer het dataformaat.");
    }
}

void ApplicationGUI::load_logo() {
    const auto logo_path = resource_path("brevolt.png");
    try {
        logo_picture = read_logo_picture(logo_path);
        const RgbaImage image = scale_logo(*logo_picture, scale);
        logo.emplace(toolkit(), image.width, image.height, image.pixels.data());
    } catch (const std::exception& error) {
        logo.reset();
        logo_picture.reset();
        log_line("Error loading logo: " + std::string(error.what()));
        warn("Waarschuwing", "Kon logo niet laden: " + std::string(error.what()));
    }
}

void ApplicationGUI::create_widgets() {
    search_command = toolkit().create_command("kiosk_search", [this] { search(); });
    widgets = create_main_window_widgets(
        root, {default_font, logo ? std::optional(logo->name()) : std::nullopt,
               search_command->name(), result_var, scale});
    if (with_keyboard) {
        keyboard = std::make_unique<OnScreenKeyboard>(
            root, root.child("keyboard"),
            KeyboardTarget{widgets.name_entry, widgets.country_entry, search_command->name()},
            keyboard_layout, default_font, scale);
        place_under_form(root, keyboard->path());
    }
    if (keys_to_form()) {
        toolkit().call({"focus", widgets.name_entry});
    }
    size_watch = toolkit().watch_size(
        root.path(), [this](int width, int height) { fit_to_window(width, height); });
    // The window may have its size already: a compositor gives it the screen while a start-up
    // dialog is open.
    fit_to_window(toolkit().call({"winfo", "width", root.path()}).to_int(),
                  toolkit().call({"winfo", "height", root.path()}).to_int());
}

void ApplicationGUI::fit_to_window(int width, int height) {
    const int design_pixels_wide = scale(design_width);
    const int design_pixels_high = scale(design_height);
    // A larger window holds the content in its middle; so does a smaller screen in kiosk mode,
    // where the content shrinks to fit. A smaller window on a desktop shows its top-left part.
    const bool larger = width > design_pixels_wide || height > design_pixels_high;
    const bool in_the_middle = larger || mode == WindowMode::kiosk;
    if (in_the_middle != centered) {
        centered = in_the_middle;
        center_main_window_content(root, centered);
    }
    // A small screen in kiosk mode shows the whole content smaller, down to half its size; a
    // window on a desktop keeps it as designed and its player can make the window larger.
    const double smallest = mode == WindowMode::kiosk ? 0.5 : 1;
    const double new_step =
        fitting_step(width, height, design_pixels_wide, design_pixels_high, smallest);
    if (new_step == content_step) {
        return;
    }
    content_step = new_step;
    default_font.set_points(grown_points(default_points, content_step));
    title_font.set_points(grown_points(title_points, content_step));
    result_font.set_points(grown_points(result_points, content_step));
    if (logo) {
        const RgbaImage image = scale_logo(*logo_picture, content_scale());
        logo->replace(image.width, image.height, image.pixels.data());
    }
    set_main_window_paddings(root, widgets, content_scale());
    if (keyboard) {
        keyboard->set_scale(content_scale());
    }
}

void ApplicationGUI::search() {
    run_search({root,
                widgets.name_entry,
                widgets.country_entry,
                result_var,
                {title_font.name(), result_font.name(), default_font.name()},
                content_scale(),
                mode,
                keys_to_form(),
                [this](std::string_view title, std::string_view message) { warn(title, message); }},
               [this](std::string_view name, std::string_view country) {
                   // One way for every search; the room's broker hears of it where there is one.
                   const Records& records = data->get();
                   room::SearchEvent event{std::string(name), std::string(country), {}};
                   if (const auto index = records.find_record(name, country)) {
                       event.hit = records[*index];
                   }
                   if (room) {
                       room->publish_search(event);
                   }
                   return event.hit ? std::optional(event.hit->result) : std::nullopt;
               });
}

void ApplicationGUI::warn(std::string_view title, std::string_view message) const {
    show_message(tk::DialogIcon::warning, title, message);
}

void ApplicationGUI::show_message(tk::DialogIcon icon, std::string_view title,
                                  std::string_view message) const {
    if (mode == WindowMode::kiosk) {
        show_message_panel(root, icon, title, message, {title_font.name(), default_font.name()},
                           content_scale());
    } else {
        toolkit().message_box(icon, title, message);
    }
}

void ApplicationGUI::fill_screen() {
    // Without a window manager, as on a bare X display, the geometry alone fills the screen.
    const std::string screen =
        std::to_string(toolkit().call({"winfo", "screenwidth", root.path()}).to_int()) + "x" +
        std::to_string(toolkit().call({"winfo", "screenheight", root.path()}).to_int()) + "+0+0";
    toolkit().call({"wm", "geometry", root.path(), screen});
    toolkit().call({"wm", "attributes", root.path(), "-fullscreen", 1});
    // The machine's session waits to hear that the kiosk is on the screen, start-up dialogs and
    // all, and starts again when it does not.
    toolkit().watch_window(
        root.path(),
        [this, passed = false]() mutable {
            tell_session_shown();
            // Under a Wayland compositor, through Xwayland: the window given the pointer before
            // the first tap, once.
            if (!passed && under_wayland_compositor()) {
                passed = true;
                toolkit().pass_focus_through(root.path());
            }
        },
        [] {});
    // Alt+F4 and the like: the kiosk stays.
    ignore_close_command = toolkit().create_command("kiosk_ignore_close", [] {});
    toolkit().call(
        {"wm", "protocol", root.path(), "WM_DELETE_WINDOW", ignore_close_command->name()});
}

void ApplicationGUI::load_room_settings() {
    const auto path = current_resource_base().folder / "room.txt";
    const room::RoomSettingsRead read = room::read_room_settings(path);
    for (const std::string& problem : read.problems) {
        log_line("Room settings " + path_utf8(path) + ", " + problem);
    }
    if (!read.problems.empty()) {
        log_line("Room settings not used: the kiosk plays without the room's broker");
    }
    if (read.settings) {
        log_line("Room settings from " + path_utf8(path) + ": " + describe(*read.settings));
        room_settings = read.settings;
    }
}

void ApplicationGUI::connect_room_when_shown() {
    if (!room_settings) {
        return;
    }
    // A start-up dialog shows the window before it is built.
    if (toolkit().call({"winfo", "ismapped", root.path()}).to_int() == 1) {
        connect_room();
    } else {
        toolkit().watch_window(
            root.path(), [this] { connect_room(); }, [] {});
    }
}

void ApplicationGUI::connect_room() {
    if (room) {
        return;
    }
    room_commands = std::make_unique<tk::ThreadHandoff>(waiting_commands);
    room = std::make_unique<room::RoomConnection>(
        *room_settings, data->size(),
        room::RoomListener{
            log_line, [this, dropped = std::size_t{0}](room::RoomCommand command) mutable {
                if (!room_commands->post([this, command] { obey(command); })) {
                    ++dropped;
                } else if (dropped > 0) {
                    log_line(std::to_string(dropped) +
                             " room commands dropped: they came faster than the kiosk shows them");
                    dropped = 0;
                }
            }});
}

void ApplicationGUI::obey(const room::RoomCommand& command) {
    if (const auto* hint = std::get_if<room::HintCommand>(&command)) {
        log_line("Room command: hint for " + std::to_string(hint->seconds) + " s");
        show_hint(root, {mode, result_font.name(), content_scale()}, hint->text, hint->seconds);
    } else if (std::holds_alternative<room::ResetCommand>(command)) {
        log_line("Room command: reset");
        reset_for_new_team();
    }
}

void ApplicationGUI::reset_for_new_team() {
    ResultPopup::close_all(root);
    close_hint(root);
    close_message_panel(root);
    toolkit().call({widgets.name_entry, "delete", 0, "end"});
    toolkit().call({widgets.country_entry, "delete", 0, "end"});
    toolkit().set_variable(result_var, "");
    // Once a message panel that waited for its answer has given the keys back where they were.
    focus_after_reset.emplace(0, [this] { toolkit().call({"focus", widgets.name_entry}); });
}

}  // namespace kiosk
