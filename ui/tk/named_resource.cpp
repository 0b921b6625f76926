#include "ui/tk/named_resource.h"

#include "ui/tk/errors.h"

namespace kiosk::tk {

NamedResource::NamedResource(Toolkit& toolkit, std::string kind, std::string name)
    : toolkit_(toolkit), kind_(std::move(kind)), name_(std::move(name)) {}

NamedResource::~NamedResource() {
    try {
        toolkit_.call({kind_, "delete", name_});
    } catch (const CommandError&) {
        // Tk has already gone with the main window and took the resource with it.
    }
}

Font::Font(Toolkit& toolkit, std::string_view family, int points, std::string_view weight)
    : NamedResource(
          toolkit, "font",
          toolkit.call({"font", "create", "-family", family, "-size", points, "-weight", weight})
              .text()) {}

void Font::set_points(int points) {
    toolkit().call({"font", "configure", name(), "-size", points});
}

Photo::Photo(Toolkit& toolkit, int width, int height, const unsigned char* rgba)
    : NamedResource(toolkit, "image", toolkit.call({"image", "create", "photo"}).text()) {
    replace(width, height, rgba);
}

void Photo::replace(int width, int height, const unsigned char* rgba) {
    // A photo only grows by itself; its size set first lets a smaller picture shrink it.
    toolkit().call({name(), "configure", "-width", width, "-height", height});
    toolkit().put_photo(name(), width, height, rgba);
}

}  // namespace kiosk::tk
