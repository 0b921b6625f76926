#include "room/room_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace kiosk::room {
namespace {

TEST(RoomMessages, StatusAndSearchesAreJsonInTheirDocumentedOrder) {
    EXPECT_EQ(status_message(true, 12), R"({"online":true,"records":12})");
    EXPECT_EQ(status_message(false), R"({"online":false})");
    EXPECT_EQ(search_message({"Anna de Vries", "Nederland", std::nullopt}),
              R"({"name":"Anna de Vries","country":"Nederland","found":false})");
    EXPECT_EQ(search_message(
                  {"Zoë", "Ελλάδα", DataEntry{"zoë", "ελλάδα", "Athene", "Kamer \"3\", \\ 😀"}}),
              R"({"name":"Zoë","country":"Ελλάδα","found":true,"city":"Athene",)"
              R"("result":"Kamer \"3\", \\ 😀"})");
}

TEST(RoomMessages, TextThatIsNoUtf8StillGivesValidJson) {
    EXPECT_EQ(search_message({"\xC3", "a\x01", std::nullopt}),
              "{\"name\":\"\xEF\xBF\xBD\",\"country\":\"a\\u0001\",\"found\":false}");
}

TEST(RoomMessages, ResetAndHintsAreTaken) {
    const struct {
        std::string payload;
        RoomCommand command;
    } cases[] = {
        {R"({"command": "reset"})", ResetCommand{}},
        {R"({"command": "reset", "from": "node-red"})", ResetCommand{}},
        {R"({"command": "hint", "text": "Kijk onder de lamp"})",
         HintCommand{"Kijk onder de lamp", 30}},
        {R"({"command": "hint", "text": "Twee\nregels", "seconds": 600})",
         HintCommand{"Twee\nregels", 600}},
        {R"({"command": "hint", "text": "[exec rm -rf ~] $x {y}", "seconds": 1})",
         HintCommand{"[exec rm -rf ~] $x {y}", 1}},
        {R"({"command":"hint","text":"\ud83d\ude00 é"})", HintCommand{"😀 é", 30}},
        {R"({"command": "hint", "text": ")" + std::string(1000, 'x') + "\"}",
         HintCommand{std::string(1000, 'x'), 30}},
        {R"({"command": "hint", "text": ")" + std::string(999, 'x') + "é\"}",
         HintCommand{std::string(999, 'x') + "é", 30}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_command(c.payload), c.command) << c.payload;
    }
}

TEST(RoomMessages, AnythingElseIsRefusedWithItsReason) {
    const struct {
        std::string payload;
        std::string reason;
    } cases[] = {
        {"", "no JSON object"},
        {"reset", "no JSON object"},
        {R"(["reset"])", "no JSON object"},
        {R"({"command": "reset")", "no JSON object"},
        {"{\"command\": \"hint\", \"text\": \"\xC3\"}", "no JSON object"},
        {R"({"commando": "reset"})", "no \"command\" string"},
        {R"({"command": 1})", "no \"command\" string"},
        {R"({"command": "RESET"})", "unknown command \"RESET\""},
        {R"({"command": "open_lock"})", "unknown command \"open_lock\""},
        {R"({"command": "a\nFake log line"})", "unknown command"},
        {"{\"command\": \"" + std::string(41, 'x') + "\"}", "unknown command"},
        {R"({"command": "hint"})", "a hint needs a \"text\" string"},
        {R"({"command": "hint", "text": 5})", "a hint needs a \"text\" string"},
        {R"({"command": "hint", "text": ""})", "a hint's text has 0 characters, not 1 to 1000"},
        {R"({"command": "hint", "text": ")" + std::string(1001, 'x') + "\"}",
         "a hint's text has 1001 characters, not 1 to 1000"},
        {R"({"command": "hint", "text": "a\tb"})", "a hint's text holds control characters"},
        {R"({"command": "hint", "text": "a\u0000b"})", "a hint's text holds control characters"},
        {R"({"command": "hint", "text": "a\u009bb"})", "a hint's text holds control characters"},
        {R"({"command": "hint", "text": "a\rb"})", "a hint's text holds control characters"},
        {R"({"command": "hint", "text": "a", "seconds": 0})",
         "a hint's \"seconds\" must be a whole number from 1 to 600"},
        {R"({"command": "hint", "text": "a", "seconds": 601})",
         "a hint's \"seconds\" must be a whole number from 1 to 600"},
        {R"({"command": "hint", "text": "a", "seconds": 2.5})",
         "a hint's \"seconds\" must be a whole number from 1 to 600"},
        {R"({"command": "hint", "text": "a", "seconds": "30"})",
         "a hint's \"seconds\" must be a whole number from 1 to 600"},
        {R"({"command": "hint", "text": "a", "seconds": 18446744073709551615})",
         "a hint's \"seconds\" must be a whole number from 1 to 600"},
        {std::string(16 * 1024 + 1, ' '), "a message of 16385 bytes"},
        {std::string(8000, '[') + std::string(8000, ']'), "no JSON object"},
    };
    for (const auto& c : cases) {
        const RoomCommand command = parse_command(c.payload);
        const auto* refused = std::get_if<RefusedCommand>(&command);
        ASSERT_NE(refused, nullptr) << c.payload.substr(0, 80);
        EXPECT_EQ(refused->reason, c.reason) << c.payload.substr(0, 80);
    }
}

}  // namespace
}  // namespace kiosk::room
