// The room's connection in a build without an MQTT library: the kiosk says so, and plays on
// without the broker.
#include "room/room_connection.h"

namespace kiosk::room {

struct RoomConnection::Link {};

RoomConnection::RoomConnection(const RoomSettings& /*settings*/, std::size_t /*records*/,
                               RoomListener listener) {
    listener.log(
        "This build of the kiosk has no connection to the room's broker: room.txt is not used");
}

RoomConnection::~RoomConnection() = default;

void RoomConnection::publish_search(const SearchEvent& /*event*/) {}

}  // namespace kiosk::room
