#pragma once

#include <stdexcept>

namespace kiosk::tk {

// Tk could not start at all, most often because there is no display.
class StartError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A Tk command returned an error; the message is the interpreter's result.
class CommandError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace kiosk::tk
