#pragma once

namespace kiosk {

// Whether what the program writes to standard output goes nowhere: on Windows, a window program
// started from the Start menu or Explorer has no standard output at all. On Linux it always has
// one (a terminal, a file, or the desktop session's journal).
bool standard_output_goes_nowhere();

}  // namespace kiosk
