#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/socket_exchange.h"

namespace kiosk::page {

// A picture of what the screen shows, or why there is none.
struct ScreenPicture {
    std::string png;      // empty when there is none
    std::string problem;  // then: why, for the operator
    std::chrono::steady_clock::time_point taken;
};

// The picture in a service's answer: a PNG whole, or the problem with it.
ScreenPicture screen_picture_from(const SocketAnswer& answer);

// Pictures of the screen from the service at a Unix socket, taken one at a time: a page open
// in several browsers at once shares a picture just taken rather than asking for one each.
class ScreenPictures {
public:
    explicit ScreenPictures(std::filesystem::path socket);

    ScreenPicture take();
    // Why the last picture could not be had; empty when it was, or none was asked for yet.
    std::string last_problem();

    // A PNG of a screen is a few megabytes; grim takes well under a second.
    static constexpr std::size_t cap = std::size_t{32} << 20;
    static constexpr std::chrono::seconds time_limit{10};
    static constexpr std::chrono::seconds shared_for{1};

private:
    std::filesystem::path socket_;
    std::mutex taking_;  // one picture taken at a time
    std::mutex
        last_mutex_;  // held for no longer than a copy, so the status never waits on a picture
    bool taken_once_ = false;
    ScreenPicture last_;
};

}  // namespace kiosk::page
