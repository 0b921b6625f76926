#include "app/options.h"

#include <algorithm>

namespace kiosk {

WindowMode window_mode(const std::vector<std::string>& arguments) {
    return std::ranges::find(arguments, "--kiosk") != arguments.end() ? WindowMode::kiosk
                                                                      : WindowMode::desktop;
}

}  // namespace kiosk
