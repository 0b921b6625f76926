#include "ui/search.h"

#include "data/text.h"
#include "ui/tk/toolkit.h"

namespace kiosk {
namespace {

// How far right of and below the main window's content the popup opens, at 96 DPI.
constexpr int popup_offset = 50;

}  // namespace

void run_search(const SearchForm& form, const FindMatch& find_match) {
    tk::Toolkit& tk = form.root.toolkit();
    const std::string name_text = tk.call({form.name_entry, "get"}).text();
    const std::string country_text = tk.call({form.country_entry, "get"}).text();
    const std::string_view name = text::trim(name_text);
    const std::string_view country = text::trim(country_text);
    if (name.empty() || country.empty()) {
        form.warn("Waarschuwing!", "Vul een naam en land in!");
        if (form.keys_back_to_form && tk.has_main_window()) {
            tk.call({"focus", name.empty() ? form.name_entry : form.country_entry});
        }
        return;
    }

    const std::optional<std::string> result_text = find_match(name, country);
    if (!result_text) {
        tk.set_variable(form.result_var, "Geen match gevonden");
        return;
    }

    const std::string& root = form.root.path();
    // The content stands in the top left corner at design size, and in the middle of a larger
    // window: the popup keeps its place over it, on the screen or inside the main window.
    const tk::Value content_box = tk.call({"grid", "bbox", root});
    const int offset = form.scale(popup_offset);
    int x = tk.call({"lindex", content_box, 0}).to_int() + offset;
    int y = tk.call({"lindex", content_box, 1}).to_int() + offset;
    if (form.mode == WindowMode::desktop) {
        x += tk.call({"winfo", "x", root}).to_int();
        y += tk.call({"winfo", "y", root}).to_int();
    }
    ResultPopup::open(form.root,
                      {form.mode, x, y, form.keys_back_to_form ? form.name_entry : std::string()},
                      form.popup_fonts, form.scale, *result_text);
    tk.call({form.name_entry, "delete", 0, "end"});
    tk.call({form.country_entry, "delete", 0, "end"});
    tk.set_variable(form.result_var, "");
}

}  // namespace kiosk
