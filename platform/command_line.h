#pragma once

#include <string>
#include <vector>

namespace kiosk {

// The program's arguments after its own name, as UTF-8 (on Linux, as the bytes given). On
// Windows they are read from the wide command line, so that a file name with letters outside
// the system's code page arrives whole; `argv` has them in that code page only.
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace kiosk
