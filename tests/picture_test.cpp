#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "test_png.h"
#include "ui/tk/errors.h"
#include "ui/tk/named_resource.h"

// Last: Xlib defines macros such as None and Bool that clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kiosk::testing {
namespace {

using PictureTest = GuiTest;

constexpr int width = 64;
constexpr int height = 32;

// Opaque and fully transparent columns, and partly transparent ones with most alpha values.
std::array<std::uint8_t, 4> sample_pixel(int x, int y, int seed) {
    const int alpha = x < 4 ? 0 : x < 8 ? 255 : ((x * height + y) * 5 + seed) % 256;
    return {static_cast<std::uint8_t>((x * 7 + seed) % 256),
            static_cast<std::uint8_t>((y * 13 + seed * 3) % 256),
            static_cast<std::uint8_t>((x * y + seed) % 256), static_cast<std::uint8_t>(alpha)};
}

std::vector<std::uint8_t> sample_rgba(int seed) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto pixel = sample_pixel(x, y, seed);
            rgba.insert(rgba.end(), pixel.begin(), pixel.end());
        }
    }
    return rgba;
}

// Reads what a window shows from the X server, over a connection of its own.
class Screen {
public:
    Screen() : display_(XOpenDisplay(nullptr), XCloseDisplay) {}

    std::vector<unsigned long> pixels(unsigned long window) const {
        std::vector<unsigned long> values;
        const auto destroy = [](XImage* image) { XDestroyImage(image); };
        std::unique_ptr<XImage, decltype(destroy)> image(
            XGetImage(display_.get(), window, 0, 0, width, height, AllPlanes, ZPixmap), destroy);
        if (image) {
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    values.push_back(XGetPixel(image.get(), x, y));
                }
            }
        }
        return values;
    }

private:
    std::unique_ptr<Display, int (*)(Display*)> display_;
};

TEST_F(PictureTest, ShowsThePixelsAsAPhotoImageDoesOnEveryVisual) {
    const Screen screen;
    const auto png_path = folder.path() / "sample.png";
    toolkit->call({"update"});  // the main window shown, with the images Tk then loads
    const std::string images_before = toolkit->call({"image", "names"}).text();
    std::optional<tk::Picture> picture;
    for (const std::string visual : {"truecolor", "directcolor"}) {
        SCOPED_TRACE(visual);
        std::string parent;
        if (visual != "truecolor") {
            // Not drawn from the visual's masks: the picture goes through a photo image.
            parent = ".other_visual";
            toolkit->call({"toplevel", parent, "-visual", visual, "-colormap", "new"});
            toolkit->call({"wm", "geometry", parent, "+300+0"});
        }
        ASSERT_EQ(toolkit->call({"winfo", "visual", parent.empty() ? "." : parent}).text(), visual);
        for (const int seed : {0, 101}) {
            SCOPED_TRACE(seed);
            // Tk's own photo image of the same pixels, read from a PNG file, is the reference.
            std::ofstream(png_path, std::ios::binary)
                << rgba_png(width, height, [&](int x, int y) { return sample_pixel(x, y, seed); });
            toolkit->call({"image", "create", "photo", "reference", "-file", png_path.string()});
            const auto rgba = sample_rgba(seed);
            if (picture) {
                // New pixels for a picture already shown.
                toolkit->put_picture(picture->name(), width, height, rgba.data());
            } else {
                picture.emplace(*toolkit, width, height, rgba.data());
            }
            EXPECT_EQ(toolkit->call({"image", "width", picture->name()}).to_int(), width);
            EXPECT_EQ(toolkit->call({"image", "height", picture->name()}).to_int(), height);

            for (const auto& [label, image] :
                 {std::pair<std::string, std::string>{parent + ".photo", "reference"},
                  {parent + ".picture", picture->name()}}) {
                if (!exists(label)) {
                    toolkit->call({"label", label, "-image", image, "-background", "#336699",
                                   "-borderwidth", 0, "-highlightthickness", 0});
                    toolkit->call({"pack", label, "-side", "left"});
                }
            }
            // A window the X server does not show yet would be an X error on reading it.
            ASSERT_TRUE(pump_until([&] {
                return toolkit->call({"winfo", "viewable", parent + ".picture"}).to_int() == 1;
            }));
            pump_for(std::chrono::milliseconds(20));
            auto window_of = [&](const std::string& path) {
                return std::stoul(toolkit->call({"winfo", "id", path}).text(), nullptr, 16);
            };
            std::vector<unsigned long> reference;
            std::vector<unsigned long> shown;
            pump_until([&] {
                reference = screen.pixels(window_of(parent + ".photo"));
                shown = screen.pixels(window_of(parent + ".picture"));
                return !reference.empty() && reference == shown &&
                       reference.front() != reference.back();
            });
            ASSERT_EQ(shown.size(), reference.size());
            EXPECT_TRUE(shown == reference);
            EXPECT_NE(reference.front(), reference.back()) << "the labels show no picture";
        }
    }
    picture.reset();
    toolkit->call({"update"});
    // Nothing is left of the picture and the photo images it went through.
    auto sorted = [&](const std::string& names) { return toolkit->call({"lsort", names}).text(); };
    EXPECT_EQ(sorted(toolkit->call({"image", "names"}).text()),
              sorted(images_before + " reference"));
}

TEST_F(PictureTest, PicturesStillShownWhenTkGoesLeaveNothingBehind) {
    const auto rgba = sample_rgba(7);
    toolkit->call({"toplevel", ".other_visual", "-visual", "directcolor", "-colormap", "new"});
    for (const std::string parent : {"", ".other_visual"}) {
        const std::string name = toolkit->call({"image", "create", "picture"}).text();
        toolkit->put_picture(name, width, height, rgba.data());
        toolkit->call({"label", parent + ".picture", "-image", name});
        toolkit->call({"pack", parent + ".picture"});
    }
    toolkit->call({"update"});
    restart_toolkit();
    EXPECT_EQ(toolkit->call({"image", "create", "picture", "again"}).text(), "again");
}

TEST_F(PictureTest, PixelsGoOnlyToAPictureImage) {
    const std::uint8_t pixel[] = {1, 2, 3, 4};
    toolkit->call({"image", "create", "photo", "some_photo"});
    for (const char* name : {"some_photo", "no_such_image"}) {
        EXPECT_THROW(toolkit->put_picture(name, 1, 1, pixel), tk::CommandError) << name;
    }
    const std::string picture = toolkit->call({"image", "create", "picture"}).text();
    EXPECT_THROW(toolkit->put_picture(picture, -1, 1, pixel), tk::CommandError);
    EXPECT_THROW(toolkit->call({"image", "create", "picture", "-width", 1}), tk::CommandError);
}

}  // namespace
}  // namespace kiosk::testing
