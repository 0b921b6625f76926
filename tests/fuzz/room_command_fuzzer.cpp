// Arbitrary bytes as a message from the room's broker, which anyone on its network may send:
// reading it must neither crash nor let through a command outside its bounds, and a refusal's
// reason, which goes into the log, stays one plain line. The same bytes as a player's name and
// country make a search message that is JSON again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "data/text.h"
#include "room/room_messages.h"

namespace {

namespace room = kiosk::room;

void expect(bool holds) {
    if (!holds) {
        std::abort();
    }
}

std::size_t characters_in(std::string_view utf8) {
    std::size_t count = 0;
    for (const char byte : utf8) {
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

bool plain_line(std::string_view text) {
    for (const char byte : text) {
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

void check_command(const room::RoomCommand& command) {
    if (const auto* hint = std::get_if<room::HintCommand>(&command)) {
        expect(kiosk::text::is_valid_utf8(hint->text));
        const std::size_t characters = characters_in(hint->text);
        expect(characters >= 1 && characters <= room::HintCommand::longest_text);
        for (std::size_t i = 0; i < hint->text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(hint->text[i]);
            expect(byte == '\n' || (byte >= 0x20 && byte != 0x7F));
            // Nor the second set of control characters, U+0080 to U+009F.
            expect(byte != 0xC2 || static_cast<unsigned char>(hint->text[i + 1]) >= 0xA0);
        }
        expect(hint->seconds >= 1 && hint->seconds <= room::HintCommand::longest_seconds);
    } else if (const auto* refused = std::get_if<room::RefusedCommand>(&command)) {
        expect(!refused->reason.empty() && plain_line(refused->reason));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const room::RoomCommand command = room::parse_command(bytes);
    check_command(command);
    expect(room::parse_command(bytes) == command);

    // A search with pieces of the same bytes as its name and country, hit or miss.
    const std::size_t cut = size > 0 ? data[0] % size : 0;
    const std::string name(bytes.substr(0, cut));
    const std::string country(bytes.substr(cut));
    for (const bool hit : {false, true}) {
        room::SearchEvent event{name, country, {}};
        if (hit) {
            event.hit = kiosk::DataEntry{name, country, country, name};
        }
        const auto message = nlohmann::json::parse(room::search_message(event), nullptr, false);
        expect(message.is_object() && message["found"] == hit);
    }
    return 0;
}
