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

}  // namespace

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
    return facts;
}

std::string local_time_text(std::chrono::system_clock::time_point moment) {
    const std::time_t time = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    ::localtime_r(&time, &local);
    return formatted(local, "%Y-%m-%d %H:%M:%S");
}

}  // namespace kiosk
