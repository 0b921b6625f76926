#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "gui_fixture.h"
#include "ui/tk/errors.h"
#include "ui/tk/timer.h"

namespace kiosk::testing {
namespace {

using ToolkitTest = GuiTest;

// Texts that are Tcl syntax or that Tcl 8.6 stores in a form of its own.
const std::string tricky_texts[] = {
    "[exec touch pwned]",
    "$env(HOME)",
    "{",
    "}",
    "\\",
    "\"",
    "a;b\nc",
    "{*}{a b}",
    "\xF0\x9F\x98\x80 emoji \xF0\x9F\x8E\x89",
    "\xC4\xB0zmir \xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1",
    std::string("nul\0inside", 10),
    "",
};

TEST_F(ToolkitTest, TextCrossesTheLayerUnchangedAndNeverRuns) {
    const WorkingDirectory in_folder(folder.path());
    toolkit->call({"label", ".probe"});
    toolkit->call({"entry", ".field"});
    for (const std::string& text : tricky_texts) {
        toolkit->call({".probe", "configure", "-text", text});
        EXPECT_EQ(widget_option(".probe", "-text"), text);

        toolkit->call({".field", "delete", 0, "end"});
        toolkit->call({".field", "insert", 0, text});
        EXPECT_EQ(toolkit->call({".field", "get"}).text(), text);

        toolkit->set_variable("probe_var", text);
        EXPECT_EQ(toolkit->variable("probe_var"), text);

        // Tcl's own string commands work on what the layer handed over.
        EXPECT_EQ(toolkit->call({"string", "range", text, 0, "end"}).text(), text);
        EXPECT_EQ(
            toolkit->call({"string", "reverse", toolkit->call({"string", "reverse", text})}).text(),
            text);
    }
    toolkit->call({"update"});
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "pwned"));
}

TEST_F(ToolkitTest, FailedCommandsAndFailingActionsBecomeErrors) {
    try {
        toolkit->call({"no_such_command", "[exec touch pwned]"});
        FAIL() << "no error";
    } catch (const tk::CommandError& error) {
        EXPECT_STREQ(error.what(), "invalid command name \"no_such_command\"");
    }

    const auto failing =
        toolkit->create_command("failing", [] { throw tk::CommandError("went wrong"); });
    EXPECT_THROW(
        {
            try {
                toolkit->call({"failing"});
            } catch (const tk::CommandError& error) {
                EXPECT_STREQ(error.what(), "went wrong");
                throw;
            }
        },
        tk::CommandError);
}

TEST_F(ToolkitTest, ExitIsNoCommandAndCommandsGoWithTheirHandle) {
    EXPECT_THROW(toolkit->call({"exit", 0}), tk::CommandError);
    int runs = 0;
    {
        const auto counting = toolkit->create_command("counting", [&] { ++runs; });
        toolkit->call({"counting"});
    }
    EXPECT_THROW(toolkit->call({"counting"}), tk::CommandError);
    EXPECT_EQ(runs, 1);
}

TEST_F(ToolkitTest, WorkBesideTkScriptsRunsOnceOnItsOwnThreadAndTkStartsWhole) {
    int runs = 0;
    std::thread::id worker;
    toolkit.reset();
    toolkit.emplace("gui_tests", [&] {
        ++runs;
        worker = std::this_thread::get_id();
    });
    EXPECT_EQ(runs, 1);
    EXPECT_NE(worker, std::this_thread::get_id());
    // Tk's own scripts were found and loaded: the class bindings of buttons come from them.
    EXPECT_NE(toolkit->call({"bind", "Button"}).text(), "");

    // Work ahead of time that fails leaves Tk's start alone.
    toolkit.reset();
    toolkit.emplace("gui_tests", [] { throw std::runtime_error("no logo"); });
    EXPECT_NE(toolkit->call({"bind", "Entry"}).text(), "");
}

// What Tk's start leaves in an interpreter: the commands of Tk's namespaces, the named fonts,
// class bindings, virtual events, images and the theme of the themed widgets.
constexpr const char* tk_state_script = R"(
    set state {}
    set namespaces {::tk ::ttk}
    while {[llength $namespaces]} {
        set namespaces [lassign $namespaces ns]
        lappend state $ns [lsort [info commands ${ns}::*]]
        lappend namespaces {*}[namespace children $ns]
    }
    foreach font [lsort [font names]] {
        lappend state $font [font configure $font]
    }
    foreach class {all Button Entry Label Listbox Menu Menubutton Scale Scrollbar Spinbox
                   Text Toplevel Panedwindow TButton TEntry TCombobox TNotebook Treeview} {
        lappend state $class [lsort [bind $class]]
    }
    lappend state [lsort [event info]] [lsort [image names]] [ttk::style theme use]
)";

constexpr const char* fonts_script = R"(
    set fonts {}
    foreach font [lsort [font names]] {
        lappend fonts $font [font configure $font]
    }
    set fonts
)";

// Tk started as a plain Tcl program starts it, in an interpreter of its own.
class StandardTk {
public:
    explicit StandardTk(tk::Toolkit& toolkit) : toolkit_(toolkit) {
        toolkit_.call({"interp", "create", "standard_tk"});
        toolkit_.call({"standard_tk", "eval", "package require Tk"});
    }
    StandardTk(const StandardTk&) = delete;
    StandardTk& operator=(const StandardTk&) = delete;
    ~StandardTk() { toolkit_.call({"interp", "delete", "standard_tk"}); }

    std::string evaluate(const char* script) {
        return toolkit_.call({"standard_tk", "eval", script}).text();
    }

private:
    tk::Toolkit& toolkit_;
};

TEST_F(ToolkitTest, ShownMainWindowEndsWithTkAsItsOwnStartLeavesIt) {
    StandardTk standard(*toolkit);
    // The main window's widgets are made before it is shown: the named fonts are all there.
    EXPECT_EQ(toolkit->call({"eval", fonts_script}).text(), standard.evaluate(fonts_script));

    const std::string expected = standard.evaluate(tk_state_script);
    EXPECT_TRUE(pump_until([&] { return toolkit->call({"winfo", "ismapped", "."}).to_int(); }));
    std::string state;
    EXPECT_TRUE(pump_until([&] {
        state = toolkit->call({"eval", tk_state_script}).text();
        return state == expected;
    }));
    EXPECT_EQ(state, expected);
}

TEST_F(ToolkitTest, FirstDialogBeforeTheMainWindowIsShownHasItsIcon) {
    toolkit.reset();  // one without the fixture's recorder in place of Tk's dialog
    toolkit.emplace("gui_tests");
    std::string icon;
    const tk::Timer answer(300, [&] {
        try {
            icon = toolkit->call({".__tk__messagebox.bitmap", "cget", "-image"}).text();
        } catch (const tk::CommandError& error) {
            icon = error.what();
        }
        toolkit->call({"set", "::tk::Priv(button)", "ok"});  // what its OK button does
    });
    toolkit->message_box(tk::DialogIcon::error, "Error", "Bestand niet gevonden");
    EXPECT_EQ(icon, "::tk::icons::error");
}

TEST_F(ToolkitTest, TimerFiresOnceAndCancelsWhenDestroyed) {
    int fired = 0;
    int cancelled_fired = 0;
    tk::Timer timer(20, [&] { ++fired; });
    {
        const tk::Timer cancelled(10, [&] { ++cancelled_fired; });
    }
    pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled_fired, 0);
}

}  // namespace
}  // namespace kiosk::testing
