#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application_gui.h"
#include "temp_folder.h"
#include "ui/tk/toolkit.h"

namespace kiosk::testing {

struct Dialog {
    std::string icon;
    std::string title;
    std::string message;
    bool operator==(const Dialog&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Dialog& dialog);

std::filesystem::path source_resource(const char* name);

// A fresh Tk interpreter on the test display, in which tk_messageBox only records its dialogs,
// and a working folder for the kiosk's resource files.
class GuiTest : public ::testing::Test {
protected:
    GuiTest();
    ~GuiTest() override;

    // Drops the kiosk and starts a fresh interpreter.
    void restart_toolkit();
    // Builds the kiosk in the working folder; returns the lines it logged. With
    // `read_ahead`, the data file is read on a second thread first, as a large one is.
    std::vector<std::string> start_kiosk(bool read_ahead = false, KioskOptions options = {});

    // Puts `name` and `country` into the fields in place of what they held.
    void type(const std::string& name, const std::string& country);
    // Types `name` and `country` into the fields and presses the search button: the text of
    // the popup it opened, which is closed again, or nothing when it opened none.
    std::optional<std::string> search(const std::string& name, const std::string& country);
    // The text of the popup that is open, which is closed; nothing when none is.
    std::optional<std::string> take_popup_text();
    // The paths of the child windows of `path`.
    std::vector<std::string> children(const std::string& path);
    // The paths of the popups that are open, oldest first: windows of their own, or in kiosk
    // mode panels in the main window.
    std::vector<std::string> popups();

    // Makes every dialog, as Tk's own does, let the main window be shown while it waits, and
    // run `action` while it is open.
    void while_dialog_open(std::function<void()> action);
    std::vector<Dialog> dialogs();
    std::string widget_option(const std::string& path, const char* option);
    bool exists(const std::string& path);
    // Handles events until `done` holds or `timeout` has passed; returns whether it held.
    bool pump_until(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void pump_for(std::chrono::milliseconds duration);
    // A real mouse click through the X server on the middle of the window `path`.
    void click(const std::string& path);
    // A tap on the middle of the window `path` that moves the pointer and presses in one go, its
    // press seen where the pointer was: the press, then the move, then the release.
    void tap_pressing_before_moving(const std::string& path);
    // A tap where the pointer is, with no move at all: a tap on the same spot again.
    void tap_again();

    // The middle of the window `path` on the screen, as "X Y", once it shows.
    std::string middle_of(const std::string& path);
    // Runs xdotool with `xdotool_arguments`, and lets Tk handle what it did.
    void pointer(const std::string& xdotool_arguments);

    TempFolder folder;
    std::optional<tk::Toolkit> toolkit;
    std::unique_ptr<tk::Command> dialog_action;
    std::unique_ptr<ApplicationGUI> kiosk;
};

}  // namespace kiosk::testing
