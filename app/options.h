#pragma once

#include <string>
#include <vector>

#include "ui/window_mode.h"

namespace kiosk {

// The window mode the command line asks for: kiosk mode with `--kiosk`. Other arguments are
// ignored.
WindowMode window_mode(const std::vector<std::string>& arguments);

}  // namespace kiosk
