/*
 * Checks the C++ layer over Tcl/Tk against a real interpreter: texts, errors, commands, photos,
 * dialogs and timers. Calls go in as lists of separate arguments, and the tests ask Tcl itself
 * what arrived. Several tests depend on lifetime, since a command or timer works only as long as
 * its C++ object exists. Those that wait for events must set up their timers before the event loop
 * runs.
 */
#include <gtest/gtest.h>

#include "gui_fixture.h"
#include "ui/tk/errors.h"
#include "ui/tk/named_resource.h"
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
    // If one of the texts ran as a command, touch would create its file here, where the check at
    // the end looks for it.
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
        // Reversing twice must give the text back, which makes Tcl take it apart into characters
        // without the test having to spell out a reversed form.
        EXPECT_EQ(
            toolkit->call({"string", "reverse", toolkit->call({"string", "reverse", text})}).text(),
            text);
    }
    // Handles pending events first, so that anything put off until the event loop has had its
    // chance to run.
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

    // The handle is kept in a variable because the command disappears with it. The exception
    // thrown in the action passes through Tcl and comes out of call with the same text.
    const auto failing =
        toolkit->create_command("failing", [] { throw tk::CommandError("went wrong"); });
    EXPECT_THROW(
        {
            try {
                toolkit->call({"failing"});
            } catch (const tk::CommandError& error) {
                EXPECT_STREQ(error.what(), "went wrong");
                // Thrown on so that EXPECT_THROW sees it; without an exception the text check
                // above would simply be skipped.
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
    // The handle went out of scope with the block, so the name is unknown again and the count
    // stays at 1.
    EXPECT_THROW(toolkit->call({"counting"}), tk::CommandError);
    EXPECT_EQ(runs, 1);
}

TEST_F(ToolkitTest, PhotoHoldsTheStraightRgbaPixelsItWasGiven) {
    // Opaque, half transparent and fully transparent pixels, two rows of three.
    const unsigned char rgba[] = {255, 0,  0,  255, 0, 128, 0, 128, 0,   0,   255, 0,
                                  10,  20, 30, 255, 1, 2,   3, 1,   200, 100, 50,  254};
    const tk::Photo photo(*toolkit, 3, 2, rgba);
    EXPECT_EQ(toolkit->call({"image", "type", photo.name()}).text(), "photo");
    EXPECT_EQ(toolkit->call({"image", "width", photo.name()}).to_int(), 3);
    EXPECT_EQ(toolkit->call({"image", "height", photo.name()}).to_int(), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Four bytes per pixel and three pixels per row: x = 2, y = 1 starts at byte 4 * (3 +
            // 2) = 20, which is the 200.
            const unsigned char* pixel = &rgba[4 * (3 * y + x)];
            // Straight colours are not scaled by alpha: the half transparent green must read 128,
            // where premultiplied storage would give about 64.
            const std::string expected = std::to_string(pixel[0]) + " " + std::to_string(pixel[1]) +
                                         " " + std::to_string(pixel[2]);
            EXPECT_EQ(toolkit->call({photo.name(), "get", x, y}).text(), expected) << x << y;
            // Tk reports a pixel as transparent only when its alpha is 0, so the pixel with alpha
            // 1 still counts as visible.
            EXPECT_EQ(toolkit->call({photo.name(), "transparency", "get", x, y}).to_int(),
                      pixel[3] == 0 ? 1 : 0)
                << x << y;
        }
    }
    EXPECT_THROW(toolkit->put_photo("no_such_image", 3, 2, rgba), tk::CommandError);
}

TEST_F(ToolkitTest, FirstDialogBeforeTheMainWindowIsShownHasItsIcon) {
    toolkit.reset();  // one without the fixture's recorder in place of Tk's dialog
    toolkit.emplace("gui_tests");
    std::string icon;
    // Has to be set before message_box, which blocks until it is answered while still handling
    // events. The delay gives the dialog time to be built.
    const tk::Timer answer(300, [&] {
        try {
            icon = toolkit->call({".__tk__messagebox.bitmap", "cget", "-image"}).text();
        } catch (const tk::CommandError& error) {
            // Keeps the error's text so that the comparison at the end shows why the icon could
            // not be read, and the dialog is still answered.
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
        // Destroyed before the event loop runs at all, so its action must not be called even
        // though its time passes during the wait.
        const tk::Timer cancelled(10, [&] { ++cancelled_fired; });
    }
    // Waits five times the first timer's 20 ms, so a timer that repeated would be counted more
    // than once.
    pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled_fired, 0);
}

}  // namespace
}  // namespace kiosk::testing
