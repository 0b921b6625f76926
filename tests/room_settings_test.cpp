#include "room/room_settings.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "utf16_file.h"

namespace kiosk::room {
namespace {

RoomSettings with(const std::string& broker, std::uint16_t port = 1883,
                  const std::string& topic = "velkorand/kiosk", const std::string& user = "",
                  const std::string& password = "", const std::string& ca_file = "") {
    return {broker, port, topic, user, password, ca_file};
}

TEST(RoomSettings, UsableFilesGiveTheirSettings) {
    const struct {
        const char* what;
        std::string text;
        RoomSettings settings;
    } cases[] = {
        {"a broker alone takes the defaults", "broker = 10.0.0.5\n", with("10.0.0.5")},
        {"every key, white space around keys and values",
         "  broker=mqtt.room \n port = 8883\ntopic= rooms/blue/kiosk\nuser = kiosk\n"
         "password = geheim = ja\nca_file = /etc/ca.pem\n",
         with("mqtt.room", 8883, "rooms/blue/kiosk", "kiosk", "geheim = ja", "/etc/ca.pem")},
        {"comments, blank lines and Windows' line ends",
         "# the room\r\n\r\n   # indented comment\r\nbroker = host\r\n", with("host")},
        {"a user without a password", "broker = host\nuser = kiosk\n",
         with("host", 1883, "velkorand/kiosk", "kiosk")},
    };
    for (const auto& c : cases) {
        const RoomSettingsRead read = parse_room_settings(c.text);
        EXPECT_TRUE(read.problems.empty()) << c.what << ": " << read.problems.front();
        ASSERT_TRUE(read.settings) << c.what;
        EXPECT_EQ(*read.settings, c.settings) << c.what;
    }
}

TEST(RoomSettings, NoSettingAsksForNoConnection) {
    for (const std::string text : {"", "\n\n", "# broker = host\n#port = 1883\n"}) {
        const RoomSettingsRead read = parse_room_settings(text);
        EXPECT_FALSE(read.settings) << text;
        EXPECT_TRUE(read.problems.empty()) << text;
    }
}

TEST(RoomSettings, EachProblemNamesItsLineAndTheFileIsNotUsed) {
    const struct {
        std::string text;
        std::vector<std::string> problems;
    } cases[] = {
        {"broker = host\nbrokr = other\n", {"line 2: unknown key \"brokr\""}},
        {"broker = host\nport = 0\n", {"line 2: port \"0\" is no number from 1 to 65535"}},
        {"broker = host\nport = 65536\n", {"line 2: port \"65536\" is no number from 1 to 65535"}},
        {"broker = host\nport = 18 83\n", {"line 2: port \"18 83\" is no number from 1 to 65535"}},
        {"broker = host\nport = -1\n", {"line 2: port \"-1\" is no number from 1 to 65535"}},
        {"broker = host\ntopic = room/#\n",
         {"line 2: topic \"room/#\" is empty, holds + or #, or starts or ends with /"}},
        {"broker = host\ntopic = /room\n",
         {"line 2: topic \"/room\" is empty, holds + or #, or starts or ends with /"}},
        {"broker = host\ntopic =\n",
         {"line 2: topic \"\" is empty, holds + or #, or starts or ends with /"}},
        {"broker = host\nbroker = other\n", {"line 2: \"broker\" given twice"}},
        {"broker = host\nport 1883\n", {"line 2: no \"key = value\""}},
        {"port = 1883\n", {"no broker: a line \"broker = \" and the broker's name or address"}},
        {"broker = host\npassword = secret\n", {"a password without a user"}},
        {"Broker = host\n",
         {"line 1: unknown key \"Broker\"",
          "no broker: a line \"broker = \" and the broker's name or address"}},
    };
    for (const auto& c : cases) {
        const RoomSettingsRead read = parse_room_settings(c.text);
        EXPECT_FALSE(read.settings) << c.text;
        EXPECT_EQ(read.problems, c.problems) << c.text;
    }
}

TEST(RoomSettings, FilesAreReadAsTheDataFileIs) {
    testing::TempFolder folder;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFtopic = kamer/é\r\nbroker = host\r\n"},
        {"Notepad's UTF-16",
         testing::utf16_file(u"topic = kamer/é\r\nbroker = host\r\n", std::endian::little)},
        {"Windows-1252", "topic = kamer/\xE9\r\nbroker = host\r\n"},
    };
    for (const auto& c : cases) {
        const RoomSettingsRead read = read_room_settings(folder.write("room.txt", c.bytes));
        ASSERT_TRUE(read.settings) << c.what;
        EXPECT_EQ(read.settings->topic, "kamer/\xC3\xA9") << c.what;
        EXPECT_EQ(read.settings->broker, "host") << c.what;
    }
    const RoomSettingsRead missing = read_room_settings(folder.path() / "none.txt");
    EXPECT_FALSE(missing.settings);
    EXPECT_TRUE(missing.problems.empty());
}

TEST(RoomSettings, TheLogNeverShowsThePassword) {
    const std::string line =
        describe(with("host", 1884, "room/kiosk", "kiosk", "geheim", "/etc/ca.pem"));
    EXPECT_EQ(line,
              "broker host, port 1884, topic room/kiosk, user kiosk, TLS with the CA certificate "
              "/etc/ca.pem");
}

}  // namespace
}  // namespace kiosk::room
