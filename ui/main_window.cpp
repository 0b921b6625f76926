#include "ui/main_window.h"

#include <utility>

#include "ui/tk/toolkit.h"

namespace kiosk {

MainWindowWidgets create_main_window_widgets(const tk::Window& root,
                                             const MainWindowContent& content) {
    tk::Toolkit& tk = root.toolkit();
    const std::string& font = content.font.name();
    const int padding = content.scale(20);
    int row = 0;
    if (content.logo_image) {
        const std::string logo_label = root.child("logo_label");
        tk.call({"label", logo_label, "-image", *content.logo_image});
        tk.call({"grid", logo_label, "-row", row++, "-column", 0, "-columnspan", 2, "-padx",
                 padding, "-pady", padding});
    }

    MainWindowWidgets widgets{root.child("name_entry"), root.child("country_entry"),
                              root.child("search_button"), root.child("result_label")};
    const std::pair<const char*, const std::string*> fields[] = {{"Naam:", &widgets.name_entry},
                                                                 {"Land:", &widgets.country_entry}};
    for (const auto& [caption, entry] : fields) {
        const std::string label = *entry + "_label";
        tk.call({"label", label, "-text", caption, "-font", font});
        tk.call({"grid", label, "-row", row, "-column", 0, "-sticky", "e", "-padx", padding,
                 "-pady", padding});
        tk.call({"entry", *entry, "-width", 30, "-font", font});
        tk.call({"grid", *entry, "-row", row, "-column", 1, "-sticky", "w", "-padx", padding,
                 "-pady", padding});
        ++row;
    }

    tk.call({"button", widgets.search_button, "-text", "Zoek een match", "-font", font,
             "-background", "#4CAF50", "-foreground", "white", "-padx", content.scale(15), "-pady",
             content.scale(8), "-command", content.search_command});
    tk.call({"grid", widgets.search_button, "-row", row++, "-column", 0, "-columnspan", 2, "-padx",
             padding, "-pady", padding});

    tk.set_variable(content.result_var, "");
    tk.call({"label", widgets.result_label, "-textvariable", content.result_var, "-font", font});
    tk.call({"grid", widgets.result_label, "-row", row, "-column", 0, "-columnspan", 2});
    return widgets;
}

}  // namespace kiosk
