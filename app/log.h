#pragma once

#include <string>
#include <string_view>

namespace kiosk {

// Writes one diagnostic line to standard output at once, so a log read live or after a crash
// holds every line. From any thread. The line is written as `as_logged` shows it.
void log_line(std::string_view line);

// A line as the log shows it: every control character (line ends and NUL bytes too), every
// character that turns or hides text (U+202E, U+2028 and the like) and every byte that is no
// UTF-8 escaped as \uXXXX or \xXX, so that no text from a message or a file can write lines of
// its own into the log or make it read otherwise than it is.
std::string as_logged(std::string_view line);

}  // namespace kiosk
