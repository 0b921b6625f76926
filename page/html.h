#pragma once

#include <string>
#include <string_view>

namespace kiosk::page {

// `text` made safe to stand in HTML, between tags or in a quoted attribute.
std::string escaped(std::string_view text);

// A whole page: `body` (HTML) under `title`, with the page's own style sheet and nothing from
// elsewhere, one column that fits a phone's screen; with the page's own script (the status), and
// wide, for two columns on a laptop's screen (the status with the picture of the screen).
std::string whole_page(std::string_view title, std::string_view body, bool with_script = false,
                       bool wide = false);

// The page's style sheet, served at /style.css.
extern const char* const style_sheet;
// The page's script, served at /page.js: the logs' ends in view, the picture of the screen kept
// new.
extern const char* const page_script;

}  // namespace kiosk::page
