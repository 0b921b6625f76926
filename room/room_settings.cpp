#include "room/room_settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <system_error>

#include "data/data_file.h"
#include "data/lines.h"
#include "data/text.h"
#include "platform/input_file.h"
#include "platform/path_text.h"

namespace kiosk::room {
namespace {

constexpr std::array<std::string_view, 7> known_keys = {"broker",   "port",    "topic",    "user",
                                                        "password", "ca_file", "keepalive"};

// MQTT's longest topic, in bytes, less the longest of the kiosk's own levels ("/command").
constexpr std::size_t longest_topic = 65535 - 8;

std::optional<unsigned> number_from(std::string_view text, unsigned least, unsigned most) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

// A key or value in a problem's text, between double quotes.
std::string in_quotes(std::string_view text) {
    std::string quoted_text(1, '"');
    quoted_text.append(text).push_back('"');
    return quoted_text;
}

// Control characters, C1 included (valid UTF-8 is given).
bool has_control_characters(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20 || byte == 0x7F ||
            (byte == 0xC2 && i + 1 < utf8.size() &&
             static_cast<unsigned char>(utf8[i + 1]) < 0xA0)) {
            return true;
        }
    }
    return false;
}

// What an operator may have written around a value that the file takes alone: a comment after
// it, or quotes around it. Empty when there is neither.
std::string around_the_value(std::string_view value) {
    const std::size_t comment = value.find('#');
    if (comment != std::string_view::npos && comment > 0 &&
        (value[comment - 1] == ' ' || value[comment - 1] == '\t')) {
        return "holds a comment: a comment goes on a line of its own, beginning with #";
    }
    if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                              (value.front() == '\'' && value.back() == '\''))) {
        return "is in quotes: write it without them";
    }
    return "";
}

// Why `broker` names no host, with the fix; empty for a usable name or address.
std::string broker_problem(std::string_view broker) {
    if (const std::size_t scheme = broker.find("://"); scheme != std::string_view::npos) {
        const std::string_view rest = broker.substr(scheme + 3);
        return "is an address for a browser: give the host alone (\"broker = " +
               std::string(rest.substr(0, rest.find_first_of(":/"))) +
               "\"), and its port on a line \"port = \"";
    }
    const std::size_t colon = broker.find(':');
    if (colon != std::string_view::npos && broker.find(':', colon + 1) == std::string_view::npos) {
        return "holds a port: give it on a line of its own, \"broker = " +
               std::string(broker.substr(0, colon)) +
               "\" and \"port = " + std::string(broker.substr(colon + 1)) + "\"";
    }
    const bool usable = std::all_of(broker.begin(), broker.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' ||
               c == ':' || c == '%';
    });
    return usable ? "" : "is no host name or address: letters, digits, - and . only";
}

// Why the kiosk cannot publish under `topic`; empty for a usable one.
std::string topic_problem(std::string_view topic) {
    if (topic.empty() || topic.find_first_of("+#") != std::string_view::npos ||
        topic.front() == '/' || topic.back() == '/') {
        return "is empty, holds + or #, or starts or ends with /";
    }
    if (has_control_characters(topic)) {
        return "holds control characters";
    }
    if (topic.size() > longest_topic) {
        return "has " + std::to_string(topic.size()) + " bytes, more than MQTT's " +
               std::to_string(longest_topic);
    }
    return "";
}

// What keeps the CA certificate file from use, found by reading it; empty for a PEM file and
// for one that cannot be read, which the connection tells.
std::string ca_file_problem(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return "is a folder: give the CA certificate's file";
    }
    BulkString bytes;
    try {
        bytes = InputFile(path).read_all();
    } catch (const FileError&) {
        return "";
    }
    const std::string_view text(bytes.data(), bytes.size());
    if (text.find("-----BEGIN CERTIFICATE-----") != std::string_view::npos) {
        return "";
    }
    // DER starts with an ASN.1 sequence; Windows' export names this "DER encoded binary".
    if (text.size() > 2 && static_cast<unsigned char>(text[0]) == 0x30 &&
        static_cast<unsigned char>(text[1]) >= 0x80) {
        return "is a DER certificate: give it in PEM form (Windows' export \"Base-64 encoded "
               "X.509\", or openssl x509 -inform der -in FILE -out ca.pem)";
    }
    return "is no PEM certificate: give the file that begins with -----BEGIN CERTIFICATE-----";
}

}  // namespace

RoomSettingsRead parse_room_settings(std::string_view utf8_text) {
    RoomSettingsRead read;
    RoomSettings settings;
    std::vector<std::string_view> given;
    bool broker_refused = false;
    std::size_t line_number = 0;
    const auto problem = [&](const std::string& what) {
        read.problems.push_back("line " + std::to_string(line_number) + ": " + what);
    };
    for_each_line(utf8_text, [&](std::size_t begin, std::size_t end) {
        ++line_number;
        const std::string_view line = text::trim(utf8_text.substr(begin, end - begin));
        if (line.empty() || line.front() == '#') {
            return;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problem("no \"key = value\"");
            return;
        }
        const std::string_view key = text::trim(line.substr(0, equals));
        const std::string value(text::trim(line.substr(equals + 1)));
        if (std::find(known_keys.begin(), known_keys.end(), key) == known_keys.end()) {
            problem(std::string("unknown key ") + in_quotes(key));
            return;
        }
        if (std::find(given.begin(), given.end(), key) != given.end()) {
            problem(in_quotes(key) + " given twice");
            return;
        }
        given.push_back(key);
        // A user's name and a password may hold anything.
        if (key != "user" && key != "password") {
            if (const std::string around = around_the_value(value); !around.empty()) {
                problem(std::string(key) + " " + in_quotes(value) + " " + around);
                broker_refused = broker_refused || key == "broker";
                return;
            }
        }
        if (key == "broker") {
            if (const std::string why = broker_problem(value); !why.empty()) {
                problem("broker " + in_quotes(value) + " " + why);
                broker_refused = true;
            } else {
                settings.broker = value;
            }
        } else if (key == "port") {
            if (const auto port = number_from(value, 1, 65535)) {
                settings.port = static_cast<std::uint16_t>(*port);
            } else {
                problem(std::string("port ") + in_quotes(value) + " is no number from 1 to 65535");
            }
        } else if (key == "topic") {
            if (const std::string why = topic_problem(value); !why.empty()) {
                problem("topic " + in_quotes(value) + " " + why);
            } else {
                settings.topic = value;
            }
        } else if (key == "keepalive") {
            if (const auto seconds = number_from(value, 5, 600)) {
                settings.keepalive_seconds = static_cast<int>(*seconds);
            } else {
                problem("keepalive " + in_quotes(value) + " is no number of seconds from 5 to 600");
            }
        } else if (key == "user") {
            settings.user = value;
        } else if (key == "password") {
            settings.password = value;
        } else {
            settings.ca_file = value;
        }
    });
    if (given.empty() && read.problems.empty()) {
        return read;
    }
    if (settings.broker.empty() && !broker_refused) {
        read.problems.push_back("no broker: a line \"broker = \" and the broker's name or address");
    }
    if (!settings.password.empty() && settings.user.empty()) {
        read.problems.push_back("a password without a user");
    }
    if (read.problems.empty()) {
        read.settings = std::move(settings);
    }
    return read;
}

RoomSettingsRead read_room_settings(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return {};
    }
    RoomSettingsRead read;
    try {
        const DecodedDataFile decoded = decode_data_file(InputFile(path).read_all());
        read = parse_room_settings(std::string_view(decoded.text.data(), decoded.text.size()));
    } catch (const FileError& failure) {
        return {std::nullopt, {failure.what()}};
    }
    if (read.settings && !read.settings->ca_file.empty()) {
        // A certificate beside the settings is named as the operator sees it there. The
        // packages reach the operator's file through links (the package's folder to
        // /etc/velkorand-kiosk, on the card on to its copy in /run): beside is where they end.
        const std::filesystem::path settings_file = std::filesystem::canonical(path, error);
        const std::filesystem::path ca_file =
            (error ? path : settings_file).parent_path() / path_from_utf8(read.settings->ca_file);
        read.settings->ca_file = path_utf8(ca_file);
        if (const std::string why = ca_file_problem(ca_file); !why.empty()) {
            read.problems.push_back("ca_file " + in_quotes(read.settings->ca_file) + " " + why);
            read.settings.reset();
        }
    }
    return read;
}

std::string describe(const RoomSettings& settings) {
    std::string text = "broker " + settings.broker + ", port " + std::to_string(settings.port) +
                       ", topic " + settings.topic;
    if (!settings.user.empty()) {
        text += ", user " + settings.user;
    }
    if (!settings.ca_file.empty()) {
        text += ", TLS with the CA certificate " + settings.ca_file;
    }
    if (settings.keepalive_seconds != RoomSettings::default_keepalive_seconds) {
        text += ", keepalive " + std::to_string(settings.keepalive_seconds) + " s";
    }
    return text;
}

}  // namespace kiosk::room
