#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "gui_fixture.h"

namespace kiosk::testing {
namespace {

// A main window made larger than its design, as a maximized or full-screen one, and the step
// its content should grow by on a display of `dpi`.
struct LargerWindow {
    int dpi;
    int width, height;
    double step;
};

constexpr LargerWindow larger_windows[] = {
    {96, 1280, 1024, 1.5},
    {96, 1920, 1080, 1.75},
    {144, 1920, 1080, 1},  // larger than the design of 1050x900, but not by a quarter
    {144, 2000, 1600, 1.75},
};

// Where every widget of the main window stands and how large it is, and the logo's size.
using Layout = std::map<std::string, std::vector<int>>;

class WindowSizeTest : public GuiTest {
protected:
    int number(const char* what, const std::string& path) {
        return toolkit->call({"winfo", what, path}).to_int();
    }

    int display_dpi() {
        return static_cast<int>(
            std::lround(toolkit->call({"winfo", "fpixels", ".", "1i"}).to_double()));
    }

    // The window's size set as a window manager or a kiosk compositor sets it.
    void resize(int width, int height) {
        toolkit->call(
            {"wm", "geometry", ".", std::to_string(width) + "x" + std::to_string(height)});
        ASSERT_TRUE(pump_until(
            [&] { return number("width", ".") == width && number("height", ".") == height; }));
        toolkit->call({"update", "idletasks"});
    }

    std::vector<int> content_box() {
        const tk::Value box = toolkit->call({"grid", "bbox", "."});
        std::vector<int> numbers;
        for (int i = 0; i < 4; ++i) {
            numbers.push_back(toolkit->call({"lindex", box, i}).to_int());
        }
        return numbers;
    }

    Layout layout() {
        Layout found;
        for (const auto& widget : children(".")) {
            found[widget] = {number("x", widget), number("y", widget), number("width", widget),
                             number("height", widget)};
        }
        const std::string logo = widget_option(".logo_label", "-image");
        found["logo"] = {toolkit->call({"image", "width", logo}).to_int(),
                         toolkit->call({"image", "height", logo}).to_int()};
        return found;
    }

    // A hit's popup: its place from the main window's corner and its text's wrap width.
    std::vector<int> popup_of_a_hit() {
        type("Anna de Vries", "Nederland");
        toolkit->call({".search_button", "invoke"});
        const auto open = popups();
        if (open.empty()) {
            ADD_FAILURE() << "the hit opened no popup";
            return {};
        }
        const std::string popup = open.back();
        pump_until([&] { return number("viewable", popup) == 1; });
        toolkit->call({"update", "idletasks"});
        std::vector<int> found = {
            number("x", popup) - number("x", "."), number("y", popup) - number("y", "."),
            toolkit->call({popup + ".frame.message", "cget", "-wraplength"}).to_int()};
        toolkit->call({"destroy", popup});
        return found;
    }

    // How often the logo has been put into its image since the count started.
    void count_logo_scalings() {
        toolkit->call({"set", "::logo_scalings", 0});
        toolkit->call({"trace", "add", "execution", widget_option(".logo_label", "-image"), "enter",
                       "apply {{args} {incr ::logo_scalings}}"});
    }
    int logo_scalings() { return toolkit->call({"set", "::logo_scalings"}).to_int(); }
};

// On a display of 96 or 144 DPI (tests/on_a_scaled_display.sh runs both), a larger window
// grows its content by a quarter step, centers it, and opens the popup over it grown as well;
// back at design size, every widget, the logo and the popup are where and as they were.
TEST_F(WindowSizeTest, ContentGrowsAndCentersInALargerWindowAndComesBack) {
    const int dpi = display_dpi();
    std::filesystem::copy(source_resource("in.txt"), folder.path() / "in.txt");
    std::filesystem::copy(source_resource("brevolt.png"), folder.path() / "brevolt.png");
    start_kiosk();
    toolkit->call({"update", "idletasks"});
    const double display = DisplayScale::for_dpi(dpi).factor();
    const Layout design_layout = layout();
    const std::vector<int> design_popup = popup_of_a_hit();
    const auto design_box = content_box();
    EXPECT_EQ(design_box[0], 0);
    EXPECT_EQ(design_box[1], 0);
    const int design_font_size =
        toolkit->call({"font", "configure", widget_option(".name_entry", "-font"), "-size"})
            .to_int();
    count_logo_scalings();

    bool any = false;
    for (const auto& window : larger_windows) {
        if (window.dpi != dpi) {
            continue;
        }
        any = true;
        SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height) + " at " +
                     std::to_string(dpi) + " DPI");
        const int scalings_before = logo_scalings();
        resize(window.width, window.height);
        const auto grown = [&](int pixels) {
            return static_cast<int>(std::nearbyint(pixels * display * window.step));
        };
        EXPECT_EQ(logo_scalings() - scalings_before, window.step == 1 ? 0 : 1);

        const auto box = content_box();
        EXPECT_NEAR(box[0], (window.width - box[2]) / 2, 1) << "not centered across";
        EXPECT_NEAR(box[1], (window.height - box[3]) / 2, 1) << "not centered down";
        const Layout grown_layout = layout();
        EXPECT_EQ(grown_layout.at("logo"), (std::vector<int>{grown(300), grown(107)}));
        const tk::Value grid = toolkit->call({"grid", "info", ".name_entry"});
        EXPECT_EQ(toolkit->call({"dict", "get", grid, "-padx"}).to_int(), grown(20));
        EXPECT_EQ(
            toolkit->call({"font", "configure", widget_option(".name_entry", "-font"), "-size"})
                .to_int(),
            std::lround(design_font_size * window.step));
        EXPECT_EQ(popup_of_a_hit(),
                  (std::vector<int>{box[0] + grown(50), box[1] + grown(50), grown(400)}));

        // A window dragged a few pixels at a time within one step scales the logo no more.
        const int scalings_at_step = logo_scalings();
        for (int more = 1; more <= 5; ++more) {
            resize(window.width - more, window.height - more);
        }
        EXPECT_EQ(logo_scalings(), scalings_at_step);
    }
    if (!any) {
        GTEST_SKIP() << "no larger windows known for a display of " << dpi << " DPI";
    }

    resize(static_cast<int>(std::nearbyint(700 * display)),
           static_cast<int>(std::nearbyint(600 * display)));
    EXPECT_EQ(layout(), design_layout);
    EXPECT_EQ(popup_of_a_hit(), design_popup);
    EXPECT_EQ(content_box(), design_box);
}

}  // namespace
}  // namespace kiosk::testing
