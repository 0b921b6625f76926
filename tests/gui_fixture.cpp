#include "gui_fixture.h"

#include <cstdlib>
#include <sstream>
#include <thread>

namespace kiosk::testing {

std::ostream& operator<<(std::ostream& out, const Dialog& dialog) {
    return out << "{" << dialog.icon << ", " << dialog.title << ", " << dialog.message << "}";
}

std::filesystem::path source_resource(const char* name) {
    return std::filesystem::path(KIOSK_SOURCE_DIR) / "resources" / name;
}

GuiTest::GuiTest() {
    restart_toolkit();
}

void GuiTest::restart_toolkit() {
    kiosk.reset();
    dialog_action.reset();
    toolkit.reset();
    toolkit.emplace("gui_tests");
    toolkit->call({"set", "::dialogs", ""});
    toolkit->call({"proc", "tk_messageBox", "args", "lappend ::dialogs $args; return ok"});
}

GuiTest::~GuiTest() {
    kiosk.reset();
    dialog_action.reset();
    toolkit.reset();
}

std::vector<std::string> GuiTest::start_kiosk(bool read_ahead, KioskOptions options) {
    const WorkingDirectory in_folder(folder.path());
    ::testing::internal::CaptureStdout();
    DataPreload data_file(ApplicationGUI::resource_path("in.txt"),
                          read_ahead ? 0 : DataPreload::default_threshold);
    kiosk =
        std::make_unique<ApplicationGUI>(tk::Window(*toolkit, "."), std::move(data_file), options);
    std::istringstream output(::testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);) {
        lines.push_back(line);
    }
    pump_until([&] { return toolkit->call({"winfo", "viewable", "."}).to_int() == 1; });
    return lines;
}

void GuiTest::type(const std::string& name, const std::string& country) {
    for (const auto& [entry, text] :
         {std::pair{".name_entry", name}, {".country_entry", country}}) {
        toolkit->call({entry, "delete", 0, "end"});
        toolkit->call({entry, "insert", 0, text});
    }
}

std::optional<std::string> GuiTest::search(const std::string& name, const std::string& country) {
    type(name, country);
    toolkit->call({".search_button", "invoke"});
    return take_popup_text();
}

std::optional<std::string> GuiTest::take_popup_text() {
    const auto open = popups();
    if (open.empty()) {
        return std::nullopt;
    }
    std::string text = widget_option(open.front() + ".frame.message", "-text");
    toolkit->call({"destroy", open.front()});
    return text;
}

std::vector<std::string> GuiTest::children(const std::string& path) {
    const tk::Value list = toolkit->call({"winfo", "children", path});
    std::vector<std::string> found;
    for (int i = 0, count = toolkit->call({"llength", list}).to_int(); i < count; ++i) {
        found.push_back(toolkit->call({"lindex", list, i}).text());
    }
    return found;
}

std::vector<std::string> GuiTest::popups() {
    std::vector<std::string> found;
    for (const auto& child : children(".")) {
        if (child.starts_with(".popup")) {
            found.push_back(child);
        }
    }
    return found;
}

void GuiTest::while_dialog_open(std::function<void()> action) {
    toolkit->call({"bind", ".", "<Map>", "set ::main_window_shown 1"});
    dialog_action =
        toolkit->create_command("while_dialog_open", [this, action = std::move(action)] {
            // Tk's own dialog handles events while it waits: the main window is shown meanwhile.
            pump_until([&] {
                return toolkit->call({"info", "exists", "::main_window_shown"}).to_int() == 1;
            });
            action();
        });
    toolkit->call(
        {"proc", "tk_messageBox", "args", "lappend ::dialogs $args; while_dialog_open; return ok"});
}

std::vector<Dialog> GuiTest::dialogs() {
    const tk::Value recorded = toolkit->call({"set", "::dialogs"});
    const int count = toolkit->call({"llength", recorded}).to_int();
    std::vector<Dialog> result;
    for (int i = 0; i < count; ++i) {
        const tk::Value options = toolkit->call({"lindex", recorded, i});
        const auto option = [&](const char* name) {
            return toolkit->call({"dict", "get", options, name}).text();
        };
        result.push_back({option("-icon"), option("-title"), option("-message")});
    }
    return result;
}

std::string GuiTest::widget_option(const std::string& path, const char* option) {
    return toolkit->call({path, "cget", option}).text();
}

bool GuiTest::exists(const std::string& path) {
    return toolkit->call({"winfo", "exists", path}).to_int() == 1;
}

bool GuiTest::pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (!toolkit->process_event(false)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return true;
}

void GuiTest::pump_for(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    pump_until([&] { return std::chrono::steady_clock::now() >= end; }, duration * 2);
}

std::string GuiTest::middle_of(const std::string& path) {
    pump_until([&] { return toolkit->call({"winfo", "viewable", path}).to_int() == 1; });
    toolkit->call({"update", "idletasks"});
    const auto number = [&](const char* what) {
        return toolkit->call({"winfo", what, path}).to_int();
    };
    return std::to_string(number("rootx") + number("width") / 2) + " " +
           std::to_string(number("rooty") + number("height") / 2);
}

void GuiTest::pointer(const std::string& xdotool_arguments) {
    const std::string command = "xdotool " + xdotool_arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The press and release travel through the X server; let Tk handle them.
    pump_for(std::chrono::milliseconds(150));
}

void GuiTest::click(const std::string& path) {
    pointer("mousemove " + middle_of(path) + " click 1");
}

void GuiTest::tap_pressing_before_moving(const std::string& path) {
    pointer("mousedown 1 mousemove " + middle_of(path) + " mouseup 1");
}

void GuiTest::tap_again() {
    pointer("click 1");
}

}  // namespace kiosk::testing
