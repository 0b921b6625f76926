#include "app/application_gui.h"

namespace kiosk {
namespace {

constexpr int padding = 20;

}  // namespace

void ApplicationGUI::create_widgets() {
    tk::Toolkit& tk = toolkit();
    int row = 0;
    if (logo) {
        const std::string logo_label = root.child("logo_label");
        tk.call({"label", logo_label, "-image", logo->name()});
        tk.call({"grid", logo_label, "-row", row++, "-column", 0, "-columnspan", 2, "-padx",
                 padding, "-pady", padding});
    }

    name_entry = root.child("name_entry");
    country_entry = root.child("country_entry");
    const std::pair<const char*, const std::string*> fields[] = {{"Naam:", &name_entry},
                                                                 {"Land:", &country_entry}};
    for (const auto& [caption, entry] : fields) {
        const std::string label = *entry + "_label";
        tk.call({"label", label, "-text", caption, "-font", default_font.name()});
        tk.call({"grid", label, "-row", row, "-column", 0, "-sticky", "e", "-padx", padding,
                 "-pady", padding});
        tk.call({"entry", *entry, "-width", 30, "-font", default_font.name()});
        tk.call({"grid", *entry, "-row", row, "-column", 1, "-sticky", "w", "-padx", padding,
                 "-pady", padding});
        ++row;
    }

    search_command = tk.create_command("kiosk_search", [this] { search(); });
    search_button = root.child("search_button");
    tk.call({"button", search_button, "-text", "Zoek een match", "-font", default_font.name(),
             "-background", "#4CAF50", "-foreground", "white", "-padx", 15, "-pady", 8, "-command",
             search_command->name()});
    tk.call({"grid", search_button, "-row", row++, "-column", 0, "-columnspan", 2, "-padx", padding,
             "-pady", padding});

    tk.set_variable(result_var, "");
    result_label = root.child("result_label");
    tk.call({"label", result_label, "-textvariable", result_var, "-font", default_font.name()});
    tk.call({"grid", result_label, "-row", row, "-column", 0, "-columnspan", 2});
}

}  // namespace kiosk
