#pragma once

#include <string>
#include <string_view>

namespace kiosk::page {

// Whether the kiosk is on the room's broker, as its own lines about it say.
enum class BrokerLink {
    not_set_up,  // no room settings: the kiosk plays on its own
    connecting,  // settings read, not connected yet
    connected,
    not_connected,  // lost or not reached; the kiosk tries again
    off,            // the kiosk gave up, or could not use its settings, until it starts again
    unknown,        // the kiosk's lines could not be had
};

struct BrokerState {
    BrokerLink link = BrokerLink::not_set_up;
    // The kiosk's line it was told by (empty when there is none); or, when unknown, why.
    std::string last_line;
};

// The state after the kiosk's log lines (newest last): the newest line about the broker, or
// about the kiosk's start, tells it. Lines about anything else are passed over.
BrokerState broker_state(std::string_view log);

}  // namespace kiosk::page
