#include "page/broker_state.h"

#include <array>
#include <optional>
#include <utility>

namespace kiosk::page {

namespace {

// Words of the kiosk's own lines (app/ and room/), which the journal gives after a prefix of
// its own. The first that a line holds tells the state: a line that says the kiosk stays off
// holds words of a failure too.
constexpr std::array<std::pair<std::string_view, BrokerLink>, 21> said = {{
    {"stays off the broker until it starts again", BrokerLink::off},
    {"Cannot use the room's broker", BrokerLink::off},
    {"Cannot use the room's settings", BrokerLink::off},
    {"Cannot read the room's CA certificate", BrokerLink::off},
    {"Cannot use the room's CA certificate", BrokerLink::off},
    {"Cannot use TLS to the room's broker", BrokerLink::off},
    {"Room settings not used", BrokerLink::off},
    {"Connected to the room's broker", BrokerLink::connected},
    {"Searches not published while the broker was away", BrokerLink::connected},
    {"Room command", BrokerLink::connected},  // commands come over the broker
    {"; trying again in ", BrokerLink::not_connected},
    {"Lost the room's broker", BrokerLink::not_connected},
    {"Cannot reach the room's broker", BrokerLink::not_connected},
    {"No answer from the room's broker", BrokerLink::not_connected},
    {"TLS with the room's broker", BrokerLink::not_connected},
    {"The room's broker ", BrokerLink::not_connected},  // refused, a certificate, no TLS
    {"Room settings from ", BrokerLink::connecting},
    // The kiosk's first lines at a start: what came before was another start's.
    {"Using package directory: ", BrokerLink::not_set_up},
    {"Using current directory: ", BrokerLink::not_set_up},
    {"Looking for resource at: ", BrokerLink::not_set_up},
    {" entries from data file", BrokerLink::not_set_up},
}};

std::optional<BrokerLink> told_by(std::string_view line) {
    for (const auto& [words, link] : said) {
        if (line.find(words) != std::string_view::npos) {
            return link;
        }
    }
    return std::nullopt;
}

}  // namespace

BrokerState broker_state(std::string_view log) {
    std::size_t end = log.size();
    while (end > 0) {
        const std::size_t start = log.rfind('\n', end - 1);
        const std::size_t from = start == std::string_view::npos ? 0 : start + 1;
        std::string_view line = log.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (const auto link = told_by(line)) {
            return {*link, *link == BrokerLink::not_set_up ? std::string() : std::string(line)};
        }
        end = start == std::string_view::npos ? 0 : start;
    }
    return {};
}

}  // namespace kiosk::page
