#include "platform/socket_exchange.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kiosk {

namespace {

// A socket closed with its owner.
class Socket {
public:
    explicit Socket(int descriptor) : descriptor_(descriptor) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

std::string connect_problem(const std::filesystem::path& path, int error) {
    const std::string where = path.string();
    switch (error) {
        case ENOENT:
        case ECONNREFUSED:
            return "nothing answers at " + where;
        case EACCES:
        case EPERM:
            return "the page may not use " + where;
        case EAGAIN:
            return "the service at " + where + " is busy";
        default:
            return "cannot connect to " + where + ": " + std::strerror(error);
    }
}

// Waits until the socket is ready for `events` or the deadline passes: false then.
bool ready(int socket, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd waiting{socket, events, 0};
        const int polled = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (polled > 0) {
            return true;
        }
        if (polled < 0 && errno != EINTR) {
            return false;
        }
    }
}

std::string size_text(std::size_t bytes) {
    constexpr std::size_t kib = 1024;
    if (bytes % (kib * kib) == 0) {
        return std::to_string(bytes / (kib * kib)) + " MiB";
    }
    if (bytes % kib == 0) {
        return std::to_string(bytes / kib) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}

std::string seconds_text(std::chrono::milliseconds time) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time).count();
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

SocketAnswer exchange_over_socket(const std::filesystem::path& path, std::string_view request,
                                  std::size_t cap, std::chrono::milliseconds time_limit) {
    SocketAnswer answer;
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string where = path.string();
    if (where.empty() || where.size() >= sizeof address.sun_path) {
        answer.problem = "the socket's path is too long: " + where;
        return answer;
    }
    std::memcpy(address.sun_path, where.c_str(), where.size() + 1);
    // Not blocking, so that a service that never answers holds the page no longer than its
    // time limit.
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0) {
        answer.problem = std::string("cannot make a socket: ") + std::strerror(errno);
        return answer;
    }
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        answer.problem = connect_problem(path, errno);
        return answer;
    }
    const std::string too_slow =
        "no answer came from " + where + " within " + seconds_text(time_limit);
    while (!request.empty()) {
        if (!ready(socket.get(), POLLOUT, deadline)) {
            answer.problem = too_slow;
            return answer;
        }
        // MSG_NOSIGNAL: a service that went away is a problem to say, not a signal that ends the
        // page.
        const ssize_t sent = ::send(socket.get(), request.data(), request.size(), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (sent < 0) {
            answer.problem = "the service at " + where + " went away: " + std::strerror(errno);
            return answer;
        }
        request.remove_prefix(static_cast<std::size_t>(sent));
    }
    ::shutdown(socket.get(), SHUT_WR);
    char buffer[65536];
    for (;;) {
        if (!ready(socket.get(), POLLIN, deadline)) {
            answer.problem = too_slow;
            return answer;
        }
        const ssize_t got = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got < 0) {
            answer.problem = "the service at " + where + " went away: " + std::strerror(errno);
            return answer;
        }
        if (got == 0) {
            answer.answered = true;
            return answer;
        }
        if (answer.bytes.size() + static_cast<std::size_t>(got) > cap) {
            answer.problem = "the answer from " + where + " is larger than the " + size_text(cap) +
                             " the page takes";
            return answer;
        }
        answer.bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace kiosk
