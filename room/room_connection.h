#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "room/room_messages.h"
#include "room/room_settings.h"

namespace kiosk::room {

// What the connection tells its owner. Both are called on the connection's own thread.
struct RoomListener {
    std::function<void(const std::string& line)> log;
    std::function<void(RoomCommand command)> command;  // a command message, read
};

// The kiosk as a prop of the room: a connection to the room's MQTT broker, made and kept on a
// thread of its own, so that a broker that is slow, away or never answers never holds up the
// game. It keeps the retained `PREFIX/status` (with a last will that says offline), publishes
// searches on `PREFIX/search` and takes commands from `PREFIX/command`. A lost broker is tried
// again after growing waits, at most a minute apart, which start again at a second only after a
// connection that lasted. Nothing is kept for a broker that is away: a search meanwhile is
// dropped, and counted in the log once the broker is back. It speaks MQTT 5, and MQTT 3.1.1 to
// a broker that refuses 5. A kiosk whose connection another client with its topic takes (the
// broker says so, or drops it again and again within seconds) says so once and stays off the
// broker, so that two kiosks given one topic do not take it from each other for ever.
class RoomConnection {
public:
    // Starts connecting; `records` is the count the status gives.
    RoomConnection(const RoomSettings& settings, std::size_t records, RoomListener listener);
    RoomConnection(const RoomConnection&) = delete;
    RoomConnection& operator=(const RoomConnection&) = delete;
    // An orderly end: the status says offline and the connection is closed. A thread still
    // waiting for the network (a name lookup, a connect that gets no answer) is not waited for
    // longer than a moment; it ends with the program.
    ~RoomConnection();

    // Publishes a search, from any thread; dropped while the broker is away.
    void publish_search(const SearchEvent& event);

    struct Link;

private:
    std::shared_ptr<Link> link_;
    std::thread thread_;
};

}  // namespace kiosk::room
