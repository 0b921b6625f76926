#include "room/room_connection.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "room/broker_failure.h"

namespace kiosk::room {
namespace {

constexpr int longest_wait_seconds = 60;
// How long the connection's loop waits for the network before it looks whether the kiosk ends.
constexpr int loop_milliseconds = 100;
// How long an orderly end waits for the broker to take the kiosk's goodbye.
constexpr auto longest_goodbye = std::chrono::seconds(2);
// A connection that lasted this long was a good one: the waits between tries start again at
// 1 s after it. One lost sooner is no reason to hurry back.
constexpr auto lasting_connection = std::chrono::seconds(10);
// Connections lost this often in a row, each within seconds of its start, are taken by another
// client with the kiosk's id: a broker that speaks MQTT 3.1.1 only, or that does not say
// "session taken over", tells no more.
constexpr int short_connections_of_a_fight = 3;

struct ClientDeleter {
    void operator()(mosquitto* client) const { mosquitto_destroy(client); }
};

// Once a process, and never undone: a connection's thread may outlast the kiosk's end.
void start_library() {
    static const int started = mosquitto_lib_init();
    static_cast<void>(started);
}

std::string reason_of(int error) {
    if (error == MOSQ_ERR_ERRNO) {
        return std::system_category().message(errno);
    }
    std::string text = mosquitto_strerror(error);
    if (text.ends_with('.')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

struct RoomConnection::Link {
    Link(const RoomSettings& settings, std::size_t records, RoomListener listener);

    // The thread's work: connect, serve, and after a loss wait and connect again, until the
    // kiosk ends or another kiosk turns out to hold its connection.
    void run();
    // One try: connects and serves the connection until it is lost or the kiosk has ended and
    // said goodbye. Returns what happened, for the log; empty when the kiosk ends or tries again
    // at once.
    std::string try_once();
    // Handles the connection until it is lost or the kiosk has ended and said goodbye; returns
    // the reason it ended.
    int serve();
    // After a connection the broker took and lost: what happened; empty when another kiosk
    // with the topic turned out to take it, which is said, and the kiosk stays off the broker.
    std::string after_a_loss(const TryEnd& end);
    // Waits before the next try; false when the kiosk ends meanwhile.
    bool wait_before_next_try();
    bool ending();
    // Tells the owner, unless it has ended.
    void tell(const std::string& line);
    void publish(const std::string& topic, const std::string& payload, int quality, bool retain);

    static void on_connect(mosquitto* client, void* self, int code, int flags,
                           const mosquitto_property* properties);
    static void on_disconnect(mosquitto* client, void* self, int reason,
                              const mosquitto_property* properties);
    static void on_message(mosquitto* client, void* self, const mosquitto_message* message);
    static void on_library_log(mosquitto* client, void* self, int level, const char* line);

    const BrokerPlace place;
    const std::string topic;
    const std::string status_topic;
    const std::string search_topic;
    const std::string command_topic;
    const std::size_t records;
    const RoomListener listener;
    std::unique_ptr<mosquitto, ClientDeleter> client;
    bool usable = true;  // false once a setting turned out unusable, or another kiosk took over

    std::mutex mutex;
    std::condition_variable changed;
    bool end_asked = false;
    bool finished = false;

    std::atomic<bool> connected = false;
    std::atomic<std::size_t> dropped = 0;  // searches while the broker was away
    // On the thread only:
    int next_wait_seconds = 1;
    bool speaks_mqtt_5 = true;  // until a broker refuses it
    std::optional<int> refused_with;
    int broker_reason = 0;
    std::vector<std::string> library_errors;  // of the current try
    std::chrono::steady_clock::time_point connected_at;
    int short_connections = 0;  // in a row
};

RoomConnection::Link::Link(const RoomSettings& settings, std::size_t record_count,
                           RoomListener owner)
    : place{settings.broker + ":" + std::to_string(settings.port), settings.broker, settings.port,
            settings.ca_file, settings.keepalive_seconds},
      topic(settings.topic),
      status_topic(settings.topic + "/status"),
      search_topic(settings.topic + "/search"),
      command_topic(settings.topic + "/command"),
      records(record_count),
      listener(std::move(owner)) {
    start_library();
    // The broker drops the older of two connections with one client id: the topic's own id
    // keeps two kiosks apart, and lets a kiosk that starts again take over its old connection.
    const std::string client_id = "velkorand-kiosk/" + settings.topic;
    client.reset(mosquitto_new(client_id.c_str(), true, this));
    if (!client) {
        tell("Cannot use the room's broker: " + reason_of(MOSQ_ERR_ERRNO));
        usable = false;
        return;
    }
    // The toolkit's thread publishes too.
    mosquitto_threaded_set(client.get(), true);
    // MQTT 5 lets the broker say why it ends a connection ("session taken over").
    mosquitto_int_option(client.get(), MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_connect_v5_callback_set(client.get(), on_connect);
    mosquitto_disconnect_v5_callback_set(client.get(), on_disconnect);
    mosquitto_message_callback_set(client.get(), on_message);
    mosquitto_log_callback_set(client.get(), on_library_log);
    const std::string offline = status_message(false);
    int result = mosquitto_will_set(client.get(), status_topic.c_str(),
                                    static_cast<int>(offline.size()), offline.data(), 1, true);
    if (result == MOSQ_ERR_SUCCESS && !settings.user.empty()) {
        result = mosquitto_username_pw_set(
            client.get(), settings.user.c_str(),
            settings.password.empty() ? nullptr : settings.password.c_str());
    }
    if (result != MOSQ_ERR_SUCCESS) {
        tell("Cannot use the room's settings: " + reason_of(result));
        usable = false;
    } else if (!settings.ca_file.empty()) {
        result = mosquitto_tls_set(client.get(), settings.ca_file.c_str(), nullptr, nullptr,
                                   nullptr, nullptr);
        if (result == MOSQ_ERR_INVAL) {
            tell("Cannot read the room's CA certificate " + settings.ca_file);
        } else if (result == MOSQ_ERR_NOT_SUPPORTED) {
            tell(
                "Cannot use TLS to the room's broker: this build of the kiosk has none; give the "
                "broker's plain port and leave ca_file out, or use a build with TLS (the Debian "
                "package's)");
        } else if (result != MOSQ_ERR_SUCCESS) {
            tell("Cannot use TLS to the room's broker: " + reason_of(result));
        }
        usable = result == MOSQ_ERR_SUCCESS;
    }
}

void RoomConnection::Link::run() {
    while (usable && !ending()) {
        const std::string what_happened = try_once();
        if (!usable || ending()) {
            break;
        }
        if (what_happened.empty()) {
            continue;
        }
        tell(what_happened + "; trying again in " + std::to_string(next_wait_seconds) + " s");
        if (!wait_before_next_try()) {
            break;
        }
        next_wait_seconds = std::min(2 * next_wait_seconds, longest_wait_seconds);
    }
    const std::lock_guard lock(mutex);
    finished = true;
    changed.notify_all();
}

std::string RoomConnection::Link::try_once() {
    refused_with.reset();
    broker_reason = 0;
    library_errors.clear();
    errno = 0;
    const int result =
        mosquitto_connect(client.get(), place.host.c_str(), place.port, place.keepalive_seconds);
    TryEnd end{result, errno, 0, {}};
    if (result == MOSQ_ERR_SUCCESS) {
        end.result = serve();
        end.system_error = errno;
        if (ending()) {
            return "";
        }
    }
    end.broker_reason = broker_reason;
    end.library_errors = library_errors;
    if (ca_certificate_unusable(end)) {
        tell("Cannot use the room's CA certificate " + place.ca_file +
             ": it holds no certificate OpenSSL can read; the kiosk plays without the room's "
             "broker");
        usable = false;
        return "";
    }
    if (result != MOSQ_ERR_SUCCESS) {
        if (const std::string tls = tls_failure(place, end); !tls.empty()) {
            return tls;
        }
        errno = end.system_error;
        return "Cannot reach the room's broker " + place.where + ": " + reason_of(result);
    }
    if (connected.exchange(false)) {
        return after_a_loss(end);
    }
    if (refused_with) {
        const bool older_broker = *refused_with == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION ||
                                  *refused_with == CONNACK_REFUSED_PROTOCOL_VERSION;
        if (older_broker && speaks_mqtt_5) {
            // A broker that speaks MQTT 3.1.1 only is asked again in its own version, at once.
            speaks_mqtt_5 = false;
            mosquitto_int_option(client.get(), MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
            return "";
        }
        return refusal(place, *refused_with);
    }
    return before_the_broker_took_it(place, end);
}

std::string RoomConnection::Link::after_a_loss(const TryEnd& end) {
    const bool lasted = std::chrono::steady_clock::now() - connected_at >= lasting_connection;
    short_connections = lasted ? 0 : short_connections + 1;
    if (lasted) {
        next_wait_seconds = 1;
    }
    if (end.broker_reason == MQTT_RC_SESSION_TAKEN_OVER) {
        tell("Another kiosk with the topic " + topic + " took the room's broker " + place.where +
             " from this one: give each kiosk its own topic in room.txt; this kiosk stays off the "
             "broker until it starts again");
        usable = false;
        return "";
    }
    if (short_connections >= short_connections_of_a_fight) {
        tell("The room's broker " + place.where + " dropped this kiosk " +
             std::to_string(short_connections) +
             " times within seconds of taking it, as it does when another kiosk has the topic " +
             topic +
             ": give each kiosk its own topic in room.txt; this kiosk stays off the "
             "broker until it starts again");
        usable = false;
        return "";
    }
    return connection_lost(place, end);
}

int RoomConnection::Link::serve() {
    bool said_goodbye = false;
    int result = MOSQ_ERR_SUCCESS;
    while (result == MOSQ_ERR_SUCCESS) {
        if (!said_goodbye && ending()) {
            if (!connected) {
                break;
            }
            // An orderly end says offline itself; the broker keeps the will for a lost kiosk.
            publish(status_topic, status_message(false), 1, true);
            mosquitto_disconnect(client.get());
            said_goodbye = true;
        }
        errno = 0;
        result = mosquitto_loop(client.get(), loop_milliseconds, 1);
    }
    return result;
}

bool RoomConnection::Link::wait_before_next_try() {
    std::unique_lock lock(mutex);
    return !changed.wait_for(lock, std::chrono::seconds(next_wait_seconds),
                             [this] { return end_asked; });
}

bool RoomConnection::Link::ending() {
    const std::lock_guard lock(mutex);
    return end_asked;
}

void RoomConnection::Link::tell(const std::string& line) {
    const std::lock_guard lock(mutex);
    if (!end_asked) {
        listener.log(line);
    }
}

void RoomConnection::Link::publish(const std::string& topic_to, const std::string& payload,
                                   int quality, bool retain) {
    mosquitto_publish(client.get(), nullptr, topic_to.c_str(), static_cast<int>(payload.size()),
                      payload.data(), quality, retain);
}

void RoomConnection::Link::on_connect(mosquitto* /*client*/, void* self, int code, int /*flags*/,
                                      const mosquitto_property* /*properties*/) {
    auto& link = *static_cast<Link*>(self);
    if (code != 0) {
        link.refused_with = code;
        return;
    }
    link.connected_at = std::chrono::steady_clock::now();
    mosquitto_subscribe(link.client.get(), nullptr, link.command_topic.c_str(), 1);
    link.publish(link.status_topic, status_message(true, link.records), 1, true);
    link.connected = true;
    link.tell("Connected to the room's broker " + link.place.where);
    if (const std::size_t missed = link.dropped.exchange(0); missed > 0) {
        link.tell("Searches not published while the broker was away: " + std::to_string(missed));
    }
}

void RoomConnection::Link::on_disconnect(mosquitto* /*client*/, void* self, int reason,
                                         const mosquitto_property* /*properties*/) {
    // The library's own codes are small; the broker's MQTT 5 reasons are 0x80 and up.
    if (reason >= 0x80) {
        static_cast<Link*>(self)->broker_reason = reason;
    }
}

void RoomConnection::Link::on_library_log(mosquitto* /*client*/, void* self, int level,
                                          const char* line) {
    if (level == MOSQ_LOG_ERR && line != nullptr) {
        static_cast<Link*>(self)->library_errors.emplace_back(line);
    }
}

void RoomConnection::Link::on_message(mosquitto* /*client*/, void* self,
                                      const mosquitto_message* message) {
    auto& link = *static_cast<Link*>(self);
    if (message->topic == nullptr || link.command_topic != message->topic) {
        return;
    }
    RoomCommand command = parse_command(std::string_view(
        static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen)));
    if (const auto* refused = std::get_if<RefusedCommand>(&command)) {
        link.tell("Room command refused: " + refused->reason);
        return;
    }
    const std::lock_guard lock(link.mutex);
    if (!link.end_asked) {
        link.listener.command(std::move(command));
    }
}

RoomConnection::RoomConnection(const RoomSettings& settings, std::size_t records,
                               RoomListener listener)
    : link_(std::make_shared<Link>(settings, records, std::move(listener))),
      thread_([link = link_] { link->run(); }) {}

RoomConnection::~RoomConnection() {
    std::unique_lock lock(link_->mutex);
    link_->end_asked = true;
    link_->changed.notify_all();
    const bool finished =
        link_->changed.wait_for(lock, longest_goodbye, [this] { return link_->finished; });
    lock.unlock();
    if (finished) {
        thread_.join();
    } else {
        // It holds its own share of the link, and ends with the program.
        thread_.detach();
    }
}

void RoomConnection::publish_search(const SearchEvent& event) {
    if (!link_->connected) {
        ++link_->dropped;
        return;
    }
    link_->publish(link_->search_topic, search_message(event), 0, false);
}

}  // namespace kiosk::room
