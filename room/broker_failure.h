#pragma once

#include <string>
#include <vector>

namespace kiosk::room {

// What the kiosk saw of one try at the room's broker that did not give a connection, or of a
// connection that ended: the library's result, the broker's reason when it gave one, and the
// library's error lines (OpenSSL's among them).
struct TryEnd {
    int result = 0;         // libmosquitto's code of the call that ended the try
    int system_error = 0;   // errno then; 0 for none
    int broker_reason = 0;  // an MQTT 5 reason code from the broker; 0 for none
    std::vector<std::string> library_errors;
};

// Where the kiosk tries, as the log names it.
struct BrokerPlace {
    std::string where;  // host:port
    std::string host;
    int port = 0;
    std::string ca_file;  // empty without TLS
    int keepalive_seconds = 0;
};

// A TLS handshake that failed, told by what OpenSSL and the library said; empty when neither
// said anything of TLS.
std::string tls_failure(const BrokerPlace& place, const TryEnd& end);
// What happened, as a sentence an operator can act on (without the wait that follows it), for
// a try that ended before the broker took the kiosk...
std::string before_the_broker_took_it(const BrokerPlace& place, const TryEnd& end);
// ... and for a connection the broker had taken.
std::string connection_lost(const BrokerPlace& place, const TryEnd& end);
// The broker's refusal of the kiosk, from its CONNACK code (MQTT 3.1.1's or MQTT 5's).
std::string refusal(const BrokerPlace& place, int code);
// Whether the library could not load the CA certificate: a setting no try mends.
bool ca_certificate_unusable(const TryEnd& end);

}  // namespace kiosk::room
