#include "app/application_gui.h"

#include <memory>

#include "app/log.h"
#include "app/resource_location.h"
#include "data/data_file.h"

namespace kiosk {

ApplicationGUI::ApplicationGUI(tk::Window main_window, std::unique_ptr<DataPreload> data_preload,
                               std::unique_ptr<LogoPreload> logo_preload)
    : root(std::move(main_window)),
      default_font(toolkit(), "Arial", 20, "normal"),
      title_font(toolkit(), "Arial", 24, "bold"),
      result_font(toolkit(), "Arial", 20, "normal"),
      preloaded_data(std::move(data_preload)),
      preloaded_logo(std::move(logo_preload)) {
    toolkit().call({"wm", "title", root.path(), "Velkorand Escaperoom"});
    toolkit().call({"wm", "geometry", root.path(), "700x600"});
    load_data();
    load_logo();
    create_widgets();
    // Only a search needs the index: it is built once the window is shown, so that it takes
    // nothing from the opening of the window.
    toolkit().watch_window(
        root.path(),
        [records = std::weak_ptr(data)] {
            if (const auto shown = records.lock()) {
                shown->start();
            }
        },
        [] {});
}

std::filesystem::path ApplicationGUI::resource_path(std::string_view relative_path) const {
    const ResourceBase base = current_resource_base();
    log_line((base.from_package ? "Using package directory: " : "Using current directory: ") +
             base.folder.string());
    auto full_path = base.folder / relative_path;
    log_line("Looking for resource at: " + full_path.string());
    std::error_code error;
    log_line(std::string("File exists: ") +
             (std::filesystem::exists(full_path, error) ? "True" : "False"));
    return full_path;
}

void ApplicationGUI::load_data() {
    const auto file_path = resource_path("in.txt");
    std::optional<PreloadedData> preloaded;
    if (preloaded_data) {
        preloaded = preloaded_data->take(file_path);
        preloaded_data.reset();
    }
    DataFileLoad load;
    if (preloaded) {
        for (const auto& line : preloaded->log) {
            log_line(line);
        }
        load = std::move(preloaded->load);
    } else {
        load = read_data_file(file_path, log_line, Records::Indexing::later);
    }
    if (load.error) {
        log_line(*load.error);
        toolkit().message_box(tk::DialogIcon::error, "Error", *load.error);
        return;
    }
    const std::size_t count = load.records.size();
    data = std::make_shared<IndexedRecords>(std::move(load.records));
    log_line("Loaded " + std::to_string(count) + " entries from data file");
    if (count == 0) {
        warn("Waarschuwing", "Geen gegevens geladen uit bestand. Controleer het dataformaat.");
    }
}

const Records& ApplicationGUI::records() {
    return data->get();
}

void ApplicationGUI::warn(std::string_view title, std::string_view message) const {
    toolkit().message_box(tk::DialogIcon::warning, title, message);
}

}  // namespace kiosk
