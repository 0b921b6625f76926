#pragma once

#include <string>
#include <string_view>

namespace kiosk::tk {

class Toolkit;

// A Tk window by its path name, with the toolkit that holds it.
class Window {
public:
    Window(Toolkit& toolkit, std::string path) : toolkit_(&toolkit), path_(std::move(path)) {}

    Toolkit& toolkit() const { return *toolkit_; }
    const std::string& path() const { return path_; }
    // The path of a child window called `name`.
    std::string child(std::string_view name) const {
        return (path_ == "." ? "." : path_ + ".") + std::string(name);
    }

private:
    Toolkit* toolkit_;
    std::string path_;
};

}  // namespace kiosk::tk
