#include "platform/machine_facts.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace kiosk {

namespace {

// Whether the root's file system itself is read-only (as after an error remounted it so), from
// its superblock's options in /proc/self/mountinfo: a sandbox that mounts "/" read-only for this
// process alone (systemd's ProtectSystem=strict) leaves them as they are. The last "/" listed is
// the one on top.
std::optional<bool> root_file_system_read_only() {
    std::ifstream mounts("/proc/self/mountinfo");
    std::optional<bool> read_only;
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mount_point;
        fields >> id >> parent >> device >> root >> mount_point;
        const auto separator = line.find(" - ");
        if (mount_point != "/" || separator == std::string::npos) {
            continue;
        }
        std::istringstream after(line.substr(separator + 3));
        std::string type, source, options;
        after >> type >> source >> options;
        read_only = options == "ro" || options.starts_with("ro,");
    }
    return read_only;
}

std::string host_name() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

std::vector<std::string> addresses() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return {};
    }
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owned(list, &::freeifaddrs);
    std::vector<std::string> found;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        char text[INET6_ADDRSTRLEN] = {};
        const int family = entry->ifa_addr->sa_family;
        if (family == AF_INET) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
        } else if (family == AF_INET6) {
            const auto* address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            ::inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text);
        } else {
            continue;
        }
        const std::string shown = std::string(text) + " (" + entry->ifa_name + ")";
        if (std::find(found.begin(), found.end(), shown) == found.end()) {
            found.push_back(shown);
        }
    }
    return found;
}

std::string formatted(const std::tm& moment, const char* format) {
    char text[128] = {};
    const std::size_t length = std::strftime(text, sizeof text, format, &moment);
    return std::string(text, length);
}

// The zone's name from the link /etc/localtime, as Debian sets it; else only its abbreviation.
std::string zone_name() {
    std::error_code error;
    const auto target = std::filesystem::read_symlink("/etc/localtime", error).string();
    const std::string marker = "zoneinfo/";
    const auto at = target.find(marker);
    return error || at == std::string::npos ? std::string() : target.substr(at + marker.size());
}

std::optional<std::string> read_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return std::move(text).str();
}

int hex_digit(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

// systemd writes a name's unusual bytes as C escapes: \\, \", \n, \xNN, \NNN.
std::string without_c_escapes(std::string_view text) {
    std::string plain;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\' || at + 1 == text.size()) {
            plain += text[at];
            continue;
        }
        const char code = text[++at];
        const std::string_view simple = "abfnrtv";
        const std::string_view meant = "\a\b\f\n\r\t\v";
        if (const auto found = simple.find(code); found != std::string_view::npos) {
            plain += meant[found];
        } else if (code == 'x' && at + 2 < text.size() && hex_digit(text[at + 1]) >= 0 &&
                   hex_digit(text[at + 2]) >= 0) {
            plain += static_cast<char>(hex_digit(text[at + 1]) * 16 + hex_digit(text[at + 2]));
            at += 2;
        } else if (code >= '0' && code <= '7' && at + 2 < text.size() && text[at + 1] >= '0' &&
                   text[at + 1] <= '7' && text[at + 2] >= '0' && text[at + 2] <= '7') {
            plain += static_cast<char>((code - '0') * 64 + (text[at + 1] - '0') * 8 +
                                       (text[at + 2] - '0'));
            at += 2;
        } else {
            plain += code;
        }
    }
    return plain;
}

// The wireless devices, from /sys/class/net (a device with a folder "wireless" there), with
// their networks as systemd-networkd keeps them and their signals as the kernel gives them:
// files any account may read, no program run.
std::vector<WirelessLink> wireless_links() {
    std::vector<WirelessLink> links;
    std::error_code error;
    const std::filesystem::path devices = "/sys/class/net";
    const auto table = read_text("/proc/net/wireless").value_or("");
    for (const auto& entry : std::filesystem::directory_iterator(devices, error)) {
        std::error_code missing;
        if (!std::filesystem::exists(entry.path() / "wireless", missing)) {
            continue;
        }
        WirelessLink link;
        link.device = entry.path().filename().string();
        std::string index = read_text(entry.path() / "ifindex").value_or("");
        index.erase(std::remove(index.begin(), index.end(), '\n'), index.end());
        if (!index.empty()) {
            if (const auto state = read_text("/run/systemd/netif/links/" + index)) {
                link.network = network_name_from_link_state(*state);
            }
        }
        link.signal_dbm = signal_from_wireless_table(table, link.device);
        links.push_back(std::move(link));
    }
    std::sort(links.begin(), links.end(),
              [](const WirelessLink& a, const WirelessLink& b) { return a.device < b.device; });
    return links;
}

}  // namespace

std::optional<std::string> network_name_from_link_state(std::string_view state) {
    constexpr std::string_view key = "SSID=";
    std::size_t start = 0;
    while (start < state.size()) {
        std::size_t end = state.find('\n', start);
        if (end == std::string_view::npos) {
            end = state.size();
        }
        const std::string_view line = state.substr(start, end - start);
        if (line.starts_with(key) && line.size() > key.size()) {
            return without_c_escapes(line.substr(key.size()));
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<int> signal_from_wireless_table(std::string_view table, std::string_view device) {
    std::istringstream lines{std::string(table)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, status, quality;
        double level = 0;
        if (!(fields >> name >> status >> quality >> level) || name != std::string(device) + ':') {
            continue;
        }
        // The kernel gives dBm below zero; 0 when the device is on no network.
        if (level < 0 && level > -150) {
            return static_cast<int>(level);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

MachineFacts read_machine_facts() {
    MachineFacts facts;
    facts.name = host_name();
    facts.addresses = addresses();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    facts.local_time = formatted(local, "%Y-%m-%d %H:%M:%S");
    const std::string name = zone_name();
    const std::string offset = formatted(local, "%Z, %z");
    facts.time_zone = name.empty() ? offset : name + " (" + offset + ")";
    struct sysinfo system {};
    if (::sysinfo(&system) == 0) {
        facts.since_power_on = std::chrono::seconds(system.uptime);
    }
    facts.root_read_only = root_file_system_read_only();
    facts.wireless = wireless_links();
    return facts;
}

std::string local_time_text(std::chrono::system_clock::time_point moment) {
    const std::time_t time = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    ::localtime_r(&time, &local);
    return formatted(local, "%Y-%m-%d %H:%M:%S");
}

}  // namespace kiosk
