#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "page/sessions.h"

namespace kiosk::page {

// Wrong passwords slowed down per address: after the n-th wrong one in a row, the address must
// wait 2^(n-1) seconds, at most five minutes, before its next try is even looked at. Safe to use
// from several threads.
class LoginThrottle {
public:
    explicit LoginThrottle(std::size_t most_addresses = 4096);

    // How long `address` must still wait; zero when it may try now.
    std::chrono::seconds wait_left(const std::string& address, Clock::time_point now);
    // A wrong password from `address`: the wait before its next try.
    std::chrono::seconds failed(const std::string& address, Clock::time_point now);
    void succeeded(const std::string& address);

    static constexpr std::chrono::seconds longest_wait{300};

private:
    struct Record {
        unsigned failures = 0;
        Clock::time_point not_before;
    };
    void forget_old(Clock::time_point now);

    std::size_t most_addresses_;
    std::mutex mutex_;
    std::map<std::string, Record> addresses_;
};

}  // namespace kiosk::page
