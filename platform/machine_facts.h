#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiosk {

// A wireless network device, and the network it is on.
struct WirelessLink {
    std::string device;                  // e.g. wlan0
    std::optional<std::string> network;  // the network's name (SSID); nothing: none, or unknown
    std::optional<int> signal_dbm;       // e.g. -58
};

// What an operator needs to know of the machine the kiosk runs on, read from the system.
struct MachineFacts {
    std::string name;                    // the host name, as mDNS announces it
    std::vector<std::string> addresses;  // IPv4 and IPv6, without the loopback's
    std::string local_time;              // e.g. 2027-01-04 14:05:09
    std::string time_zone;               // e.g. Europe/Brussels (CET, +0100)
    std::optional<std::chrono::seconds> since_power_on;
    std::optional<bool> root_read_only;
    std::vector<WirelessLink> wireless;  // one a wireless device
};

MachineFacts read_machine_facts();

// The network's name in a link's state file of systemd-networkd (/run/systemd/netif/links/N,
// its line SSID=, C-escaped); nothing when the link is on no wireless network.
std::optional<std::string> network_name_from_link_state(std::string_view state);
// The signal of `device` in /proc/net/wireless, in dBm; nothing when it has none.
std::optional<int> signal_from_wireless_table(std::string_view table, std::string_view device);

// A moment in the machine's local time, as 2027-01-04 14:05:09.
std::string local_time_text(std::chrono::system_clock::time_point moment);

}  // namespace kiosk
