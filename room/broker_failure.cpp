#include "room/broker_failure.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <system_error>

namespace kiosk::room {
namespace {

// The library's texts end in a full stop, which a log line goes on after.
std::string without_full_stop(std::string text) {
    if (text.ends_with('.')) {
        text.pop_back();
    }
    return text;
}

bool said(const TryEnd& end, const std::string& text) {
    return std::any_of(end.library_errors.begin(), end.library_errors.end(),
                       [&](const std::string& line) { return line.find(text) != line.npos; });
}

// OpenSSL's reason in its last error line: "OpenSSL Error[0]: error:0A000086:SSL
// routines::certificate verify failed" gives "certificate verify failed".
std::string last_openssl_reason(const TryEnd& end) {
    for (auto line = end.library_errors.rbegin(); line != end.library_errors.rend(); ++line) {
        if (line->starts_with("OpenSSL Error")) {
            return line->substr(line->rfind(':') + 1);
        }
    }
    return "";
}

std::string library_reason(const TryEnd& end) {
    if (end.result == MOSQ_ERR_ERRNO && end.system_error != 0) {
        return std::system_category().message(end.system_error);
    }
    if (end.result == MOSQ_ERR_ERRNO) {
        return "The connection was lost";
    }
    return without_full_stop(mosquitto_strerror(end.result));
}

}  // namespace

std::string tls_failure(const BrokerPlace& place, const TryEnd& end) {
    if (said(end, "host name verification failed")) {
        return "The room's broker " + place.where + " showed a certificate made for another name " +
               "than " + place.host + ": give as broker the name or address its certificate has";
    }
    if (said(end, "certificate verify failed")) {
        return "The room's broker " + place.where + " showed a certificate that the CA " +
               "certificate " + place.ca_file + " does not vouch for (another CA's, or out of " +
               "date): give the CA certificate that signed the broker's as ca_file";
    }
    for (const char* no_tls : {"wrong version number", "unexpected eof while reading",
                               "packet length too long", "record layer failure", "http request"}) {
        if (said(end, no_tls)) {
            return "The room's broker " + place.where + " speaks no TLS at port " +
                   std::to_string(place.port) +
                   ": give its TLS port (often 8883), or leave ca_file out for its plain port";
        }
    }
    if (const std::string reason = last_openssl_reason(end); !reason.empty()) {
        return "TLS with the room's broker " + place.where + " failed: " + reason;
    }
    if (end.result == MOSQ_ERR_TLS) {
        return "TLS with the room's broker " + place.where + " failed";
    }
    return "";
}

std::string before_the_broker_took_it(const BrokerPlace& place, const TryEnd& end) {
    if (const std::string tls = tls_failure(place, end); !tls.empty()) {
        return tls;
    }
    if (end.result == MOSQ_ERR_KEEPALIVE) {
        return "No answer from the room's broker " + place.where + " within " +
               std::to_string(place.keepalive_seconds) +
               " s: check that the port is the broker's MQTT port";
    }
    if (end.result == MOSQ_ERR_CONN_LOST || end.result == MOSQ_ERR_ERRNO) {
        return "The room's broker " + place.where + " closed the connection before it took the " +
               "kiosk" +
               (place.ca_file.empty()
                    ? ": if that port takes TLS, give the broker's CA certificate as ca_file"
                    : "");
    }
    return "No answer from the room's broker " + place.where + ": " + library_reason(end);
}

std::string connection_lost(const BrokerPlace& place, const TryEnd& end) {
    std::string reason;
    if (end.broker_reason >= 0x80) {
        reason = "the broker said \"" +
                 without_full_stop(mosquitto_reason_string(end.broker_reason)) + "\"";
    } else if (end.result == MOSQ_ERR_KEEPALIVE) {
        reason = "it gave no answer within " + std::to_string(2 * place.keepalive_seconds) + " s";
    } else if (const std::string tls = last_openssl_reason(end); !tls.empty()) {
        reason = "TLS failed: " + tls;
    } else {
        reason = library_reason(end);
    }
    return "Lost the room's broker " + place.where + ": " + reason;
}

std::string refusal(const BrokerPlace& place, int code) {
    // MQTT 5's codes for MQTT 3.1.1's refusals keep the texts operators know.
    constexpr std::pair<int, int> older[] = {
        {MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION, 1}, {MQTT_RC_CLIENTID_NOT_VALID, 2},
        {MQTT_RC_SERVER_UNAVAILABLE, 3},           {MQTT_RC_SERVER_BUSY, 3},
        {MQTT_RC_BAD_USERNAME_OR_PASSWORD, 4},     {MQTT_RC_NOT_AUTHORIZED, 5}};
    std::string reason;
    const auto same = std::find_if(std::begin(older), std::end(older),
                                   [&](const auto& pair) { return pair.first == code; });
    if (code < 0x80) {
        reason = mosquitto_connack_string(code);
    } else if (same != std::end(older)) {
        reason = mosquitto_connack_string(same->second);
    } else {
        reason = mosquitto_reason_string(code);
    }
    return "The room's broker " + place.where + " refused the kiosk: " + without_full_stop(reason);
}

bool ca_certificate_unusable(const TryEnd& end) {
    return said(end, "Unable to load CA certificates");
}

}  // namespace kiosk::room
