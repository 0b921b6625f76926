#pragma once

namespace kiosk {

// Where the kiosk shows itself. On a desktop its popup and message boxes are windows of their
// own. In kiosk mode (`--kiosk`) the main window fills the screen and shows everything inside
// it, since a kiosk compositor gives input to the one window it shows full screen only, and a
// close request does not end the kiosk.
enum class WindowMode { desktop, kiosk };

}  // namespace kiosk
