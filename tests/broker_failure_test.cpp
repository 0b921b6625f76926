// What the log says of each way a try at the room's broker fails, from what the library saw.
#include "room/broker_failure.h"

#include <gtest/gtest.h>
#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <string>

namespace kiosk::room {
namespace {

const BrokerPlace plain{"127.0.0.1:1883", "127.0.0.1", 1883, "", 30};
const BrokerPlace with_tls{"127.0.0.1:8883", "127.0.0.1", 8883, "ca.pem", 30};

TEST(BrokerFailure, ATryThatEndedBeforeTheBrokerTookTheKioskSaysWhatHappened) {
    const struct {
        const char* what;
        BrokerPlace place;
        TryEnd end;
        std::string line;
    } cases[] = {
        {"a certificate for another name",
         with_tls,
         {MOSQ_ERR_TLS,
          0,
          0,
          {"Error: host name verification failed.",
           "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"}},
         "The room's broker 127.0.0.1:8883 showed a certificate made for another name than "
         "127.0.0.1: give as broker the name or address its certificate has"},
        {"a certificate of another CA",
         with_tls,
         {MOSQ_ERR_TLS,
          0,
          0,
          {"OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"}},
         "The room's broker 127.0.0.1:8883 showed a certificate that the CA certificate ca.pem "
         "does not vouch for (another CA's, or out of date): give the CA certificate that signed "
         "the broker's as ca_file"},
        {"a port without TLS that closes",
         with_tls,
         {MOSQ_ERR_TLS,
          32,
          0,
          {"OpenSSL Error[0]: error:0A000126:SSL routines::unexpected eof while reading"}},
         "The room's broker 127.0.0.1:8883 speaks no TLS at port 8883: give its TLS port (often "
         "8883), or leave ca_file out for its plain port"},
        {"a port without TLS that answers",
         with_tls,
         {MOSQ_ERR_TLS,
          0,
          0,
          {"OpenSSL Error[0]: error:0A00010B:SSL routines::wrong version number"}},
         "The room's broker 127.0.0.1:8883 speaks no TLS at port 8883: give its TLS port (often "
         "8883), or leave ca_file out for its plain port"},
        {"another TLS failure, in OpenSSL's words",
         with_tls,
         {MOSQ_ERR_TLS,
          0,
          0,
          {"OpenSSL Error[0]: error:0A000410:SSL routines::sslv3 alert handshake failure"}},
         "TLS with the room's broker 127.0.0.1:8883 failed: sslv3 alert handshake failure"},
        {"no answer",
         plain,
         {MOSQ_ERR_KEEPALIVE, 0, 0, {}},
         "No answer from the room's broker 127.0.0.1:1883 within 30 s: check that the port is the "
         "broker's MQTT port"},
        {"closed before the broker took it",
         plain,
         {MOSQ_ERR_CONN_LOST, 104, 0, {}},
         "The room's broker 127.0.0.1:1883 closed the connection before it took the kiosk: if "
         "that port takes TLS, give the broker's CA certificate as ca_file"},
        {"closed, the system saying nothing",
         plain,
         {MOSQ_ERR_ERRNO, 0, 0, {}},
         "The room's broker 127.0.0.1:1883 closed the connection before it took the kiosk: if "
         "that port takes TLS, give the broker's CA certificate as ca_file"},
        {"closed, with TLS",
         with_tls,
         {MOSQ_ERR_CONN_LOST, 0, 0, {}},
         "The room's broker 127.0.0.1:8883 closed the connection before it took the kiosk"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(before_the_broker_took_it(c.place, c.end), c.line) << c.what;
    }
}

TEST(BrokerFailure, ALostConnectionSaysWhy) {
    const struct {
        const char* what;
        TryEnd end;
        std::string line;
    } cases[] = {
        {"lost",
         {MOSQ_ERR_CONN_LOST, 0, 0, {}},
         "Lost the room's broker 127.0.0.1:1883: The connection was lost"},
        {"lost, the system saying nothing",
         {MOSQ_ERR_ERRNO, 0, 0, {}},
         "Lost the room's broker 127.0.0.1:1883: The connection was lost"},
        {"a frozen broker",
         {MOSQ_ERR_KEEPALIVE, 0, 0, {}},
         "Lost the room's broker 127.0.0.1:1883: it gave no answer within 60 s"},
        {"the broker's reason",
         {MOSQ_ERR_NO_CONN, 0, MQTT_RC_SERVER_SHUTTING_DOWN, {}},
         "Lost the room's broker 127.0.0.1:1883: the broker said \"Server shutting down\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connection_lost(plain, c.end), c.line) << c.what;
    }
}

TEST(BrokerFailure, ARefusalKeepsTheTextsOfMqtt311) {
    const struct {
        int code;
        std::string reason;
    } cases[] = {
        {5, "Connection Refused: not authorised"},
        {MQTT_RC_NOT_AUTHORIZED, "Connection Refused: not authorised"},
        {MQTT_RC_BAD_USERNAME_OR_PASSWORD, "Connection Refused: bad user name or password"},
        {MQTT_RC_SERVER_MOVED, "Server moved"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusal(plain, c.code),
                  "The room's broker 127.0.0.1:1883 refused the kiosk: " + c.reason)
            << c.code;
    }
}

TEST(BrokerFailure, ACaCertificateTheLibraryCannotLoadIsToldApart) {
    EXPECT_TRUE(ca_certificate_unusable(
        {MOSQ_ERR_TLS, 0, 0, {"Error: Unable to load CA certificates, check cafile \"ca.pem\"."}}));
    EXPECT_FALSE(ca_certificate_unusable(
        {MOSQ_ERR_TLS,
         0,
         0,
         {"OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"}}));
}

}  // namespace
}  // namespace kiosk::room
