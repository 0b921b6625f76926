#include "platform/listening_socket.h"

#include <sys/socket.h>

namespace kiosk {

void set_listening_socket_options(int socket) {
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace kiosk
