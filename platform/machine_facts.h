#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kiosk {

// What an operator needs to know of the machine the kiosk runs on, read from the system.
struct MachineFacts {
    std::string name;                    // the host name, as mDNS announces it
    std::vector<std::string> addresses;  // IPv4 and IPv6, without the loopback's
    std::string local_time;              // e.g. 2027-01-04 14:05:09
    std::string time_zone;               // e.g. Europe/Brussels (CET, +0100)
    std::optional<std::chrono::seconds> since_power_on;
    std::optional<bool> root_read_only;
};

MachineFacts read_machine_facts();

// A moment in the machine's local time, as 2027-01-04 14:05:09.
std::string local_time_text(std::chrono::system_clock::time_point moment);

}  // namespace kiosk
