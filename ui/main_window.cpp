#include "ui/main_window.h"

#include <utility>
#include <vector>

#include "ui/tk/toolkit.h"

namespace kiosk {
namespace {

// The label in front of a field.
std::string caption_of(const std::string& entry) {
    return entry + "_label";
}

}  // namespace

MainWindowWidgets create_main_window_widgets(const tk::Window& root,
                                             const MainWindowContent& content) {
    tk::Toolkit& tk = root.toolkit();
    const std::string& font = content.font.name();
    int row = 0;
    MainWindowWidgets widgets{"", root.child("name_entry"), root.child("country_entry"),
                              root.child("search_button"), root.child("result_label")};
    if (content.logo_image) {
        widgets.logo_label = root.child("logo_label");
        tk.call({"label", widgets.logo_label, "-image", *content.logo_image});
        tk.call({"grid", widgets.logo_label, "-row", row++, "-column", 0, "-columnspan", 2});
    }

    const std::pair<const char*, const std::string*> fields[] = {{"Naam:", &widgets.name_entry},
                                                                 {"Land:", &widgets.country_entry}};
    for (const auto& [caption, entry] : fields) {
        const std::string label = caption_of(*entry);
        tk.call({"label", label, "-text", caption, "-font", font});
        tk.call({"grid", label, "-row", row, "-column", 0, "-sticky", "e"});
        tk.call({"entry", *entry, "-width", 30, "-font", font});
        tk.call({"grid", *entry, "-row", row, "-column", 1, "-sticky", "w"});
        ++row;
    }

    tk.call({"button", widgets.search_button, "-text", "Zoek een match", "-font", font,
             "-background", "#4CAF50", "-foreground", "white", "-command", content.search_command});
    tk.answer_taps(widgets.search_button);
    tk.call({"grid", widgets.search_button, "-row", row++, "-column", 0, "-columnspan", 2});

    tk.set_variable(content.result_var, "");
    tk.call({"label", widgets.result_label, "-textvariable", content.result_var, "-font", font});
    tk.call({"grid", widgets.result_label, "-row", row, "-column", 0, "-columnspan", 2});
    set_main_window_paddings(root, widgets, content.scale);
    return widgets;
}

void set_main_window_paddings(const tk::Window& root, const MainWindowWidgets& widgets,
                              const DisplayScale& scale) {
    tk::Toolkit& tk = root.toolkit();
    const int padding = scale(20);
    std::vector<std::string> padded = {caption_of(widgets.name_entry), widgets.name_entry,
                                       caption_of(widgets.country_entry), widgets.country_entry,
                                       widgets.search_button};
    if (!widgets.logo_label.empty()) {
        padded.push_back(widgets.logo_label);
    }
    for (const auto& widget : padded) {
        tk.call({"grid", "configure", widget, "-padx", padding, "-pady", padding});
    }
    tk.call({widgets.search_button, "configure", "-padx", scale(15), "-pady", scale(8)});
}

void place_under_form(const tk::Window& root, const std::string& widget) {
    tk::Toolkit& tk = root.toolkit();
    const int rows = tk.call({"lindex", tk.call({"grid", "size", root.path()}), 1}).to_int();
    tk.call({"grid", widget, "-row", rows, "-column", 0, "-columnspan", 2});
}

void center_main_window_content(const tk::Window& root, bool centered) {
    root.toolkit().call({"grid", "anchor", root.path(), centered ? "center" : "nw"});
}

}  // namespace kiosk
