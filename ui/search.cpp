#include "app/application_gui.h"
#include "data/text.h"
#include "ui/result_popup.h"

namespace kiosk {
namespace {

// How far right of and below the main window the popup opens.
constexpr int popup_offset = 50;

}  // namespace

void ApplicationGUI::search() {
    tk::Toolkit& tk = toolkit();
    const std::string name_text = tk.call({name_entry, "get"}).text();
    const std::string country_text = tk.call({country_entry, "get"}).text();
    const std::string_view name = text::trim(name_text);
    const std::string_view country = text::trim(country_text);
    if (name.empty() || country.empty()) {
        warn("Waarschuwing!", "Vul een naam en land in!");
        return;
    }

    const std::optional<std::string> result_text = records().find_match(name, country);
    if (!result_text) {
        tk.set_variable(result_var, "Geen match gevonden");
        return;
    }

    const int x = tk.call({"winfo", "x", root.path()}).to_int() + popup_offset;
    const int y = tk.call({"winfo", "y", root.path()}).to_int() + popup_offset;
    ResultPopup::open(root, {title_font.name(), result_font.name(), default_font.name()}, x, y,
                      *result_text);
    tk.call({name_entry, "delete", 0, "end"});
    tk.call({country_entry, "delete", 0, "end"});
    tk.set_variable(result_var, "");
}

}  // namespace kiosk
