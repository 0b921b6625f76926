#include "page/login_throttle.h"

#include <algorithm>

namespace kiosk::page {

namespace {
// An address that has left the page alone this long starts afresh.
constexpr std::chrono::hours forgotten_after{1};
}  // namespace

LoginThrottle::LoginThrottle(std::size_t most_addresses)
    : most_addresses_(std::max<std::size_t>(most_addresses, 1)) {}

void LoginThrottle::forget_old(Clock::time_point now) {
    std::erase_if(addresses_, [&](const auto& entry) {
        return now - entry.second.not_before > forgotten_after;
    });
}

std::chrono::seconds LoginThrottle::wait_left(const std::string& address, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    const auto found = addresses_.find(address);
    if (found == addresses_.end() || found->second.not_before <= now) {
        return std::chrono::seconds(0);
    }
    // Rounded up: "wait 0 seconds" would be refused again.
    return std::chrono::ceil<std::chrono::seconds>(found->second.not_before - now);
}

std::chrono::seconds LoginThrottle::failed(const std::string& address, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    forget_old(now);
    if (addresses_.size() >= most_addresses_ && addresses_.find(address) == addresses_.end()) {
        // Many addresses at once: the one that may try soonest is forgotten first.
        addresses_.erase(std::min_element(
            addresses_.begin(), addresses_.end(), [](const auto& left, const auto& right) {
                return left.second.not_before < right.second.not_before;
            }));
    }
    Record& record = addresses_[address];
    record.failures = std::min(record.failures + 1, 32u);
    const auto wait = std::min<std::chrono::seconds>(
        std::chrono::seconds(std::int64_t{1} << std::min(record.failures - 1, 20u)), longest_wait);
    record.not_before = now + wait;
    return wait;
}

void LoginThrottle::succeeded(const std::string& address) {
    const std::lock_guard lock(mutex_);
    addresses_.erase(address);
}

}  // namespace kiosk::page
