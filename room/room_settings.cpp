#include "room/room_settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

#include "data/data_file.h"
#include "data/lines.h"
#include "data/text.h"
#include "platform/input_file.h"

namespace kiosk::room {
namespace {

constexpr std::array<std::string_view, 6> known_keys = {"broker", "port",     "topic",
                                                        "user",   "password", "ca_file"};

std::optional<std::uint16_t> port_number(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// A key or value in a problem's text, between double quotes.
std::string in_quotes(std::string_view text) {
    std::string quoted_text(1, '"');
    quoted_text.append(text).push_back('"');
    return quoted_text;
}

// A topic the kiosk can publish under: no wildcards, and no empty level at either end.
bool usable_topic(std::string_view topic) {
    return !topic.empty() && topic.find_first_of("+#") == std::string_view::npos &&
           topic.front() != '/' && topic.back() != '/';
}

}  // namespace

RoomSettingsRead parse_room_settings(std::string_view utf8_text) {
    RoomSettingsRead read;
    RoomSettings settings;
    std::vector<std::string_view> given;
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
        if (key == "broker") {
            settings.broker = value;
        } else if (key == "port") {
            if (const auto port = port_number(value)) {
                settings.port = *port;
            } else {
                problem(std::string("port ") + in_quotes(value) + " is no number from 1 to 65535");
            }
        } else if (key == "topic") {
            if (usable_topic(value)) {
                settings.topic = value;
            } else {
                problem(std::string("topic ") + in_quotes(value) +
                        " is empty, holds + or #, or starts or ends with /");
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
    if (settings.broker.empty()) {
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
    try {
        const DecodedDataFile decoded = decode_data_file(InputFile(path).read_all());
        return parse_room_settings(std::string_view(decoded.text.data(), decoded.text.size()));
    } catch (const FileError& failure) {
        return {std::nullopt, {failure.what()}};
    }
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
    return text;
}

}  // namespace kiosk::room
