#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "data/data_entry.h"

namespace kiosk::room {

// The kiosk's retained status: `{"online": true, "records": N}`, or `{"online": false}` as its
// last will and at an orderly end.
std::string status_message(bool online, std::size_t records = 0);

// A search that reached the match rule, with the name and country as it used them (trimmed),
// and on a hit the record found.
struct SearchEvent {
    std::string name;
    std::string country;
    std::optional<DataEntry> hit;
};
std::string search_message(const SearchEvent& event);

// What the game master may ask of the kiosk.
struct ResetCommand {
    bool operator==(const ResetCommand&) const = default;
};
struct HintCommand {
    static constexpr int default_seconds = 30;
    static constexpr int longest_seconds = 600;
    static constexpr std::size_t longest_text = 1000;  // characters

    std::string text;
    int seconds = default_seconds;
    bool operator==(const HintCommand&) const = default;
};
// A message the kiosk does not take, and why, for the log.
struct RefusedCommand {
    std::string reason;
    bool operator==(const RefusedCommand&) const = default;
};
using RoomCommand = std::variant<ResetCommand, HintCommand, RefusedCommand>;

// Reads a command message: `{"command": "reset"}`, or `{"command": "hint", "text": "...",
// "seconds": S}` with a text of 1 to 1,000 characters, no control characters but line ends,
// and S from 1 to 600 (30 when left out). Anything else is refused, with the reason.
RoomCommand parse_command(std::string_view payload);

}  // namespace kiosk::room
