#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiosk::room {

// How the kiosk reaches the room's broker: the operator's room settings file.
struct RoomSettings {
    std::string broker;  // a host name or an address
    std::uint16_t port = 1883;
    std::string topic = "velkorand/kiosk";  // the prefix of the kiosk's topics
    std::string user;                       // none when empty
    std::string password;
    std::string ca_file;  // with it, TLS to the broker, its certificate checked against this CA
    // How long a quiet connection goes before the kiosk asks whether the broker is still there;
    // a broker that gives no answer is noticed within twice that.
    static constexpr int default_keepalive_seconds = 30;
    int keepalive_seconds = default_keepalive_seconds;

    bool operator==(const RoomSettings&) const = default;
};

struct RoomSettingsRead {
    // Nothing when the file asks for no connection (no setting at all) or cannot be used.
    std::optional<RoomSettings> settings;
    // What makes the file unusable, a line each, naming the line; empty for a good file.
    std::vector<std::string> problems;
};

// Reads `key = value` lines: `#` starts a comment line, blank lines are skipped, and white space
// around keys and values is dropped. A file with settings needs `broker`; an unknown key, a key
// given twice, a line without `=`, a broker that is no host name or address (a URL, a port
// after a colon), a bad port, topic or keepalive, a comment after a value or quotes around it
// (but a user's and a password's), or a password without a user is a problem, each with its
// fix, and a file with any problem is not used.
RoomSettingsRead parse_room_settings(std::string_view utf8_text);

// The same for the file `path`, read as the data file is (UTF-16 by its byte-order mark, UTF-8,
// or Windows-1252); a file that does not exist asks for no connection. A relative `ca_file` is
// taken from the settings' folder, and one that is a folder or no PEM certificate is a problem.
RoomSettingsRead read_room_settings(const std::filesystem::path& path);

// The settings for the log: where the broker is and the topic, never the password.
std::string describe(const RoomSettings& settings);

}  // namespace kiosk::room
