#include "room/room_settings.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "temp_folder.h"
#include "utf16_file.h"

namespace kiosk::room {
namespace {

RoomSettings with(const std::string& broker, std::uint16_t port = 1883,
                  const std::string& topic = "velkorand/kiosk", const std::string& user = "",
                  const std::string& password = "", const std::string& ca_file = "",
                  int keepalive_seconds = RoomSettings::default_keepalive_seconds) {
    return {broker, port, topic, user, password, ca_file, keepalive_seconds};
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
        {"addresses and names", "broker = fe80::1%eth0\n", with("fe80::1%eth0")},
        {"a name in another script", "broker = kamer-één.local\n", with("kamer-één.local")},
        {"a user and a password hold what they like",
         "broker = host\nuser = \"kiosk # 1\"\npassword = 'ge # heim'\n",
         with("host", 1883, "velkorand/kiosk", "\"kiosk # 1\"", "'ge # heim'")},
        {"a # in a path without space before it", "broker = host\nca_file = ca#1.pem\n",
         with("host", 1883, "velkorand/kiosk", "", "", "ca#1.pem")},
        {"a keepalive", "broker = host\nkeepalive = 5\n",
         with("host", 1883, "velkorand/kiosk", "", "", "", 5)},
        {"MQTT's longest topic with the kiosk's levels",
         "broker = host\ntopic = " + std::string(65527, 'k') + "\n",
         with("host", 1883, std::string(65527, 'k'))},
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
        {"broker =\n", {"no broker: a line \"broker = \" and the broker's name or address"}},
        // What operators write: a comment after the value, quotes, a URL, a port with the host.
        {"broker = 127.0.0.1 # the room's broker\n",
         {"line 1: broker \"127.0.0.1 # the room's broker\" holds a comment: a comment goes on a "
          "line of its own, beginning with #"}},
        {"broker = host\nport = 1883 # plain\n",
         {"line 2: port \"1883 # plain\" holds a comment: a comment goes on a line of its own, "
          "beginning with #"}},
        {"broker = host\ntopic = room/blue\t# blue room\n",
         {"line 2: topic \"room/blue\t# blue room\" holds a comment: a comment goes on a line of "
          "its own, beginning with #"}},
        {"broker = \"host\"\n",
         {"line 1: broker \"\"host\"\" is in quotes: write it without them"}},
        {"broker = host\nca_file = 'C:\\ca.pem'\n",
         {"line 2: ca_file \"'C:\\ca.pem'\" is in quotes: write it without them"}},
        {"broker = mqtt://host:1883\n",
         {"line 1: broker \"mqtt://host:1883\" is an address for a browser: give the host alone "
          "(\"broker = host\"), and its port on a line \"port = \""}},
        {"broker = host:1883\n",
         {"line 1: broker \"host:1883\" holds a port: give it on a line of its own, \"broker = "
          "host\" and \"port = 1883\""}},
        {"broker = the room's broker\n",
         {"line 1: broker \"the room's broker\" is no host name or address: letters, digits, - "
          "and . only"}},
        {"broker = host\ntopic = room\x01"
         "blue\n",
         {"line 2: topic \"room\x01"
          "blue\" holds control characters"}},
        {"broker = host\ntopic = room\xC2\x85"
         "blue\n",
         {"line 2: topic \"room\xC2\x85"
          "blue\" holds control characters"}},
        {"broker = host\ntopic = " + std::string(65528, 'k') + "\n",
         {"line 2: topic \"" + std::string(65528, 'k') +
          "\" has 65528 bytes, more than MQTT's 65527"}},
        {"broker = host\nkeepalive = 4\n",
         {"line 2: keepalive \"4\" is no number of seconds from 5 to 600"}},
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

TEST(RoomSettings, ACaFileBesideTheSettingsIsFoundThereAndOneThatIsNoPemCertificateIsRefused) {
    testing::TempFolder folder;
    folder.write("ca.pem", "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
    folder.write("ca.der", std::string("\x30\x82\x03\x0b\x30\x82", 6));
    folder.write("notes.txt", "de sleutel van de broker\n");
    std::filesystem::create_directory(folder.path() / "certs");
    const struct {
        std::string ca_file;
        std::vector<std::string> problems;
    } cases[] = {
        {"ca.pem", {}},
        {"missing.pem", {}},  // the connection says it cannot read it
        {"ca.der",
         {"ca_file \"" + path_utf8(folder.path() / "ca.der") +
          "\" is a DER certificate: give it in PEM form (Windows' export \"Base-64 encoded "
          "X.509\", or openssl x509 -inform der -in FILE -out ca.pem)"}},
        {"notes.txt",
         {"ca_file \"" + path_utf8(folder.path() / "notes.txt") +
          "\" is no PEM certificate: give the file that begins with -----BEGIN CERTIFICATE-----"}},
        {"certs",
         {"ca_file \"" + path_utf8(folder.path() / "certs") +
          "\" is a folder: give the CA certificate's file"}},
        {path_utf8(folder.path() / "certs"),
         {"ca_file \"" + path_utf8(folder.path() / "certs") +
          "\" is a folder: give the CA certificate's file"}},
    };
    for (const auto& c : cases) {
        const RoomSettingsRead read =
            read_room_settings(folder.write("room.txt", "broker = host\nca_file = " + c.ca_file));
        EXPECT_EQ(read.problems, c.problems) << c.ca_file;
        EXPECT_EQ(read.settings.has_value(), c.problems.empty()) << c.ca_file;
        if (read.settings) {
            EXPECT_EQ(read.settings->ca_file, path_utf8(folder.path() / c.ca_file)) << c.ca_file;
        }
    }
}

TEST(RoomSettings, ACaFileBesideTheSettingsIsBesideTheFileTheirLinksEndAt) {
    // As the packages lay it out: the package's folder links to the operator's folder, and on
    // the Raspberry Pi card that links on to the copies made at each start.
    testing::TempFolder folder;
    for (const char* name : {"share", "etc", "run"}) {
        std::filesystem::create_directory(folder.path() / name);
    }
    const std::filesystem::path copy =
        folder.write("run/room.txt", "broker = host\nca_file = room-ca.pem\n");
    folder.write("run/room-ca.pem",
                 "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
    std::error_code error;
    std::filesystem::create_symlink(copy, folder.path() / "etc" / "room.txt", error);
    std::filesystem::create_symlink(folder.path() / "etc" / "room.txt",
                                    folder.path() / "share" / "room.txt", error);
    if (error) {
        GTEST_SKIP() << "no symbolic links here: " << error.message();
    }
    const RoomSettingsRead read = read_room_settings(folder.path() / "share" / "room.txt");
    ASSERT_TRUE(read.settings);
    EXPECT_EQ(std::filesystem::path(path_from_utf8(read.settings->ca_file)),
              std::filesystem::canonical(folder.path() / "run" / "room-ca.pem"));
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
