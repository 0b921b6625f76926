#include "room/room_connection.h"

#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace kiosk::room {
namespace {

constexpr int keepalive_seconds = 30;
constexpr int longest_wait_seconds = 60;
// How long the connection's loop waits for the network before it looks whether the kiosk ends.
constexpr int loop_milliseconds = 100;
// How long an orderly end waits for the broker to take the kiosk's goodbye.
constexpr auto longest_goodbye = std::chrono::seconds(2);

struct ClientDeleter {
    void operator()(mosquitto* client) const { mosquitto_destroy(client); }
};

// Once a process, and never undone: a connection's thread may outlast the kiosk's end.
void start_library() {
    static const int started = mosquitto_lib_init();
    static_cast<void>(started);
}

// The library's texts end in a full stop, which a log line goes on after.
std::string without_full_stop(std::string text) {
    if (text.ends_with('.')) {
        text.pop_back();
    }
    return text;
}

std::string reason_of(int error) {
    if (error == MOSQ_ERR_ERRNO) {
        return std::system_category().message(errno);
    }
    return without_full_stop(mosquitto_strerror(error));
}

}  // namespace

struct RoomConnection::Link {
    Link(const RoomSettings& settings, std::size_t records, RoomListener listener);

    // The thread's work: connect, serve, and after a loss wait and connect again, until the
    // kiosk ends.
    void run();
    // Handles the connection until it is lost or the kiosk has ended and said goodbye; returns
    // the reason it ended.
    int serve();
    // Waits before the next try; false when the kiosk ends meanwhile.
    bool wait_before_next_try();
    bool ending();
    // Tells the owner, unless it has ended.
    void tell(const std::string& line);
    void publish(const std::string& topic, const std::string& payload, int quality, bool retain);

    static void on_connect(mosquitto* client, void* self, int code);
    static void on_message(mosquitto* client, void* self, const mosquitto_message* message);

    const std::string broker;
    const int port;
    const std::string where;  // the broker and its port, for the log
    const std::string status_topic;
    const std::string search_topic;
    const std::string command_topic;
    const std::size_t records;
    const RoomListener listener;
    std::unique_ptr<mosquitto, ClientDeleter> client;
    bool usable = true;  // false once a setting turned out unusable

    std::mutex mutex;
    std::condition_variable changed;
    bool end_asked = false;
    bool finished = false;

    std::atomic<bool> connected = false;
    std::atomic<std::size_t> dropped = 0;  // searches while the broker was away
    int next_wait_seconds = 1;             // on the thread only
    bool refused = false;
};

RoomConnection::Link::Link(const RoomSettings& settings, std::size_t record_count,
                           RoomListener owner)
    : broker(settings.broker),
      port(settings.port),
      where(settings.broker + ":" + std::to_string(settings.port)),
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
    mosquitto_connect_callback_set(client.get(), on_connect);
    mosquitto_message_callback_set(client.get(), on_message);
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
        } else if (result != MOSQ_ERR_SUCCESS) {
            tell("Cannot use TLS to the room's broker: " + reason_of(result));
        }
        usable = result == MOSQ_ERR_SUCCESS;
    }
}

void RoomConnection::Link::run() {
    while (usable && !ending()) {
        refused = false;
        const int result = mosquitto_connect(client.get(), broker.c_str(), port, keepalive_seconds);
        if (result != MOSQ_ERR_SUCCESS) {
            tell("Cannot reach the room's broker " + where + ": " + reason_of(result) +
                 "; trying again in " + std::to_string(next_wait_seconds) + " s");
        } else {
            const int ended = serve();
            if (ending()) {
                break;
            }
            if (connected.exchange(false)) {
                tell("Lost the room's broker " + where + ": " + reason_of(ended) +
                     "; trying again in " + std::to_string(next_wait_seconds) + " s");
            } else if (!refused) {
                tell("No answer from the room's broker " + where + ": " + reason_of(ended) +
                     "; trying again in " + std::to_string(next_wait_seconds) + " s");
            }
        }
        if (!wait_before_next_try()) {
            break;
        }
        next_wait_seconds = std::min(2 * next_wait_seconds, longest_wait_seconds);
    }
    const std::lock_guard lock(mutex);
    finished = true;
    changed.notify_all();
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

void RoomConnection::Link::publish(const std::string& topic, const std::string& payload,
                                   int quality, bool retain) {
    mosquitto_publish(client.get(), nullptr, topic.c_str(), static_cast<int>(payload.size()),
                      payload.data(), quality, retain);
}

void RoomConnection::Link::on_connect(mosquitto* /*client*/, void* self, int code) {
    auto& link = *static_cast<Link*>(self);
    if (code != 0) {
        link.refused = true;
        link.tell("The room's broker " + link.where +
                  " refused the kiosk: " + without_full_stop(mosquitto_connack_string(code)) +
                  "; trying again in " + std::to_string(link.next_wait_seconds) + " s");
        return;
    }
    link.next_wait_seconds = 1;
    mosquitto_subscribe(link.client.get(), nullptr, link.command_topic.c_str(), 1);
    link.publish(link.status_topic, status_message(true, link.records), 1, true);
    link.connected = true;
    link.tell("Connected to the room's broker " + link.where);
    if (const std::size_t missed = link.dropped.exchange(0); missed > 0) {
        link.tell("Searches not published while the broker was away: " + std::to_string(missed));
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
