#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui_fixture.h"

namespace kiosk::testing {
namespace {

// The sizes of the main window and the popup on a display of `dpi`.
struct DisplaySizes {
    int dpi;
    int window_width, window_height;
    int logo_width, logo_height;
    int padding;       // around the main window's widgets
    int popup_offset;  // of the popup from the main window
    int wrap_length;   // of the popup's result text
};

constexpr DisplaySizes known_displays[] = {
    {96, 700, 600, 300, 107, 20, 50, 400},
    {100, 700, 600, 300, 107, 20, 50, 400},
    {144, 1050, 900, 450, 160, 30, 75, 600},
    {192, 1400, 1200, 600, 214, 40, 100, 800},
};

class ScaledDisplayTest : public GuiTest {
protected:
    int number(const char* what, const std::string& path) {
        return toolkit->call({"winfo", what, path}).to_int();
    }

    // Every widget inside `window`, down to the last, lies wholly inside it.
    void expect_all_inside(const std::string& window) {
        const int width = number("width", window);
        const int height = number("height", window);
        std::vector<std::string> pending = children(window);
        while (!pending.empty()) {
            const std::string widget = pending.back();
            pending.pop_back();
            if (toolkit->call({"winfo", "toplevel", widget}).text() != window) {
                continue;  // the popup, checked on its own
            }
            const int x = number("rootx", widget) - number("rootx", window);
            const int y = number("rooty", widget) - number("rooty", window);
            EXPECT_TRUE(x >= 0 && y >= 0 && x + number("width", widget) <= width &&
                        y + number("height", widget) <= height)
                << widget << " at " << x << "," << y << " size " << number("width", widget) << "x"
                << number("height", widget) << " leaves " << window << " of " << width << "x"
                << height;
            for (const auto& child : children(widget)) {
                pending.push_back(child);
            }
        }
    }
};

// Pixel sizes grow with the display's scaling in quarters: run on displays of 96, 100, 144 and
// 192 DPI (tests/on_a_scaled_display.sh), every widget still fits its window.
TEST_F(ScaledDisplayTest, EverySizeFollowsTheDisplaysScale) {
    const int dpi =
        static_cast<int>(std::lround(toolkit->call({"winfo", "fpixels", ".", "1i"}).to_double()));
    const DisplaySizes* sizes = nullptr;
    for (const auto& known : known_displays) {
        if (known.dpi == dpi) {
            sizes = &known;
        }
    }
    if (sizes == nullptr) {
        GTEST_SKIP() << "no sizes known for a display of " << dpi << " DPI";
    }
    std::filesystem::copy(source_resource("in.txt"), folder.path() / "in.txt");
    std::filesystem::copy(source_resource("brevolt.png"), folder.path() / "brevolt.png");
    start_kiosk();
    toolkit->call({"update", "idletasks"});

    EXPECT_EQ(number("width", "."), sizes->window_width);
    EXPECT_EQ(number("height", "."), sizes->window_height);
    const std::string logo = widget_option(".logo_label", "-image");
    EXPECT_EQ(toolkit->call({"image", "width", logo}).to_int(), sizes->logo_width);
    EXPECT_EQ(toolkit->call({"image", "height", logo}).to_int(), sizes->logo_height);
    const tk::Value grid = toolkit->call({"grid", "info", ".name_entry"});
    EXPECT_EQ(toolkit->call({"dict", "get", grid, "-padx"}).to_int(), sizes->padding);
    expect_all_inside(".");

    type("Anna de Vries", "Nederland");
    toolkit->call({".search_button", "invoke"});
    const auto open = popups();
    ASSERT_FALSE(open.empty()) << "the hit opened no popup";
    const std::string& opened = open.back();
    ASSERT_TRUE(pump_until([&] { return number("viewable", opened) == 1; }));
    toolkit->call({"update", "idletasks"});
    EXPECT_EQ(number("x", opened) - number("x", "."), sizes->popup_offset);
    EXPECT_EQ(number("y", opened) - number("y", "."), sizes->popup_offset);
    EXPECT_EQ(toolkit->call({opened + ".frame.message", "cget", "-wraplength"}).to_int(),
              sizes->wrap_length);
    expect_all_inside(opened);
}

}  // namespace
}  // namespace kiosk::testing
