#pragma once

#include <string>
#include <string_view>

#include "ui/tk/toolkit.h"

namespace kiosk::tk {

// A named Tk font or image, deleted again with its owner.
class NamedResource {
public:
    NamedResource(const NamedResource&) = delete;
    NamedResource& operator=(const NamedResource&) = delete;
    ~NamedResource();

    const std::string& name() const { return name_; }

protected:
    Toolkit& toolkit() const { return toolkit_; }
    // `kind` is the command that made the resource and deletes it: "font" or "image".
    NamedResource(Toolkit& toolkit, std::string kind, std::string name);

private:
    Toolkit& toolkit_;
    std::string kind_;
    std::string name_;
};

class Font : public NamedResource {
public:
    // `weight` is "normal" or "bold"; `points` is the size in points.
    Font(Toolkit& toolkit, std::string_view family, int points, std::string_view weight);

    // Every widget that shows the font follows.
    void set_points(int points);
};

// A photo image holding a copy of `width` x `height` straight RGBA pixels, rows from the top.
class Photo : public NamedResource {
public:
    Photo(Toolkit& toolkit, int width, int height, const unsigned char* rgba);

    // Every label that shows the image follows.
    void replace(int width, int height, const unsigned char* rgba);
};

}  // namespace kiosk::tk
