#pragma once

namespace kiosk {

// Hands the memory a large check freed back to the system, which the C library otherwise keeps
// for the thread that used it: on a Raspberry Pi the kiosk needs it more than the page does.
void return_free_memory();

}  // namespace kiosk
