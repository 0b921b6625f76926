#include "room/room_messages.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace kiosk::room {
namespace {

using Json = nlohmann::json;
// Messages keep their fields in the order written, as their documentation shows them.
using OrderedJson = nlohmann::ordered_json;

// A payload this long is no command: it is not even parsed.
constexpr std::size_t longest_payload = 16 * 1024;

// The text as JSON; what in it is no UTF-8 becomes U+FFFD rather than a broken message.
std::string serialized(const OrderedJson& message) {
    return message.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::size_t characters_in(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

// Control characters other than the line feed, C1 included (valid UTF-8 is given).
bool has_control_characters(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) {
            return true;
        }
        if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
            return true;  // U+0080 to U+009F
        }
    }
    return false;
}

// A name from a message, quoted for the log when it is short and plain, so that no message
// can write lines of its own into the log.
std::string quoted_for_log(const std::string& name) {
    if (name.size() > 40 || name.find('\n') != std::string::npos || has_control_characters(name)) {
        return "";
    }
    return " \"" + name + "\"";
}

RoomCommand hint_from(const Json& message) {
    const auto text = message.find("text");
    if (text == message.end() || !text->is_string()) {
        return RefusedCommand{"a hint needs a \"text\" string"};
    }
    HintCommand hint{text->get<std::string>()};
    const std::size_t characters = characters_in(hint.text);
    if (characters == 0 || characters > HintCommand::longest_text) {
        return RefusedCommand{"a hint's text has " + std::to_string(characters) +
                              " characters, not 1 to 1000"};
    }
    if (has_control_characters(hint.text)) {
        return RefusedCommand{"a hint's text holds control characters"};
    }
    if (const auto seconds = message.find("seconds"); seconds != message.end()) {
        if (!seconds->is_number_integer() || seconds->get<long long>() < 1 ||
            seconds->get<long long>() > HintCommand::longest_seconds) {
            return RefusedCommand{"a hint's \"seconds\" must be a whole number from 1 to 600"};
        }
        hint.seconds = seconds->get<int>();
    }
    return hint;
}

}  // namespace

std::string status_message(bool online, std::size_t records) {
    OrderedJson message = {{"online", online}};
    if (online) {
        message["records"] = records;
    }
    return serialized(message);
}

std::string search_message(const SearchEvent& event) {
    OrderedJson message = {
        {"name", event.name}, {"country", event.country}, {"found", event.hit.has_value()}};
    if (event.hit) {
        message["city"] = event.hit->city;
        message["result"] = event.hit->result;
    }
    return serialized(message);
}

RoomCommand parse_command(std::string_view payload) {
    if (payload.size() > longest_payload) {
        return RefusedCommand{"a message of " + std::to_string(payload.size()) + " bytes"};
    }
    const Json message = Json::parse(payload, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
        return RefusedCommand{"no JSON object"};
    }
    const auto command = message.find("command");
    if (command == message.end() || !command->is_string()) {
        return RefusedCommand{"no \"command\" string"};
    }
    if (*command == "reset") {
        return ResetCommand{};
    }
    if (*command == "hint") {
        return hint_from(message);
    }
    return RefusedCommand{"unknown command" + quoted_for_log(command->get<std::string>())};
}

}  // namespace kiosk::room
