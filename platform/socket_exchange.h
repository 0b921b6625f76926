#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kiosk {

// What came back from a service on a Unix stream socket.
struct SocketAnswer {
    bool answered = false;  // the other end closed after its answer, within the cap and time
    std::string bytes;      // the answer, as far as it came
    std::string problem;    // when not answered: why, for the operator
};

// Connects to the Unix stream socket at `path`, sends `request`, shuts the sending side, so that
// the other end sees the request end, and reads until the other end closes: at most `cap`
// bytes, within `time_limit` for the whole exchange.
SocketAnswer exchange_over_socket(const std::filesystem::path& path, std::string_view request,
                                  std::size_t cap, std::chrono::milliseconds time_limit);

}  // namespace kiosk
