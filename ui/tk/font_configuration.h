#pragma once

namespace kiosk::tk {

// Loads the system's font configuration, which Tk's first font otherwise loads on the main
// thread (about 8 ms of XML here). fontconfig keeps one configuration per process and may load
// it from any thread. Does nothing where Tk's fonts do not come from fontconfig.
void load_font_configuration();

}  // namespace kiosk::tk
