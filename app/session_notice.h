#pragma once

namespace kiosk {

// Tells the session that runs the kiosk, when it asked to be told, that the kiosk's window is on
// the screen: the machine's session waits for this and starts again when it does not come. The
// session names a file in VELKORAND_KIOSK_SHOWN_FILE, which this creates.
void tell_session_shown();

// Whether the kiosk's display is a Wayland compositor's, through Xwayland: WAYLAND_DISPLAY is set.
bool under_wayland_compositor();

}  // namespace kiosk
