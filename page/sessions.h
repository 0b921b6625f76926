#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "page/file_check.h"

namespace kiosk::page {

using Clock = std::chrono::steady_clock;

// A file the operator sent and the page checked, kept until the operator takes it or not.
struct HeldUpload {
    std::string name;  // one of the operator's files
    BulkString bytes;
    FileReport report;  // what the page found in it
};

// What the page says once on a session's next page.
struct Notice {
    std::string text;
    bool problem = false;  // a failure, shown as one
};

// The logged-in browsers: each has a secret id in its cookie and a token of its own that every
// form carries, so that a page of another site cannot act for it. A session idle longer than
// the limit ends. Safe to use from several threads.
class Sessions {
public:
    explicit Sessions(std::chrono::seconds idle_limit, std::size_t most_sessions = 16);

    struct Opened {
        std::string id;
        std::string token;
    };
    // A new session; past the most sessions, the one idle longest ends.
    Opened open(Clock::time_point now);
    // The session's token when `id` names a live session, whose idle time then starts again.
    std::optional<std::string> token(std::string_view id, Clock::time_point now);
    void close(std::string_view id);

    // A line for the session's next page (what was done, or what failed), said once.
    void set_notice(std::string_view id, std::string notice, bool problem = false);
    Notice take_notice(std::string_view id);

    // One upload is held at a time, for all sessions: a file of a million records takes memory.
    void hold(std::string_view id, HeldUpload upload);
    // The session's held upload of `name`, given up by the store.
    std::optional<HeldUpload> take_held(std::string_view id, std::string_view name);
    void drop_held(std::string_view id);

private:
    struct Session {
        std::string token;
        Clock::time_point last_use;
        Notice notice;
    };
    void forget_idle(Clock::time_point now);

    std::chrono::seconds idle_limit_;
    std::size_t most_sessions_;
    std::mutex mutex_;
    std::map<std::string, Session, std::less<>> sessions_;
    std::string holder_;  // the id of the session whose upload is held
    std::optional<HeldUpload> held_;
};

}  // namespace kiosk::page
