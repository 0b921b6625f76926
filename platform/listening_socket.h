#pragma once

namespace kiosk {

// The options of the page's listening socket: its address may be taken again at once after a
// restart, but never shared with another process listening on the same port, which would then
// be handed some of the page's connections.
void set_listening_socket_options(int socket);

}  // namespace kiosk
