/*
 * Keeps the sessions in a map by id and, beside it, at most one held upload, with one mutex over
 * both. open() and token() first forget the sessions idle too long, by the time the caller passes
 * in. The other methods look a session up without checking its age or renewing it. holder_ and
 * held_ are set and cleared together.
 */
#include "page/sessions.h"

#include <algorithm>
#include <utility>

#include "platform/random_bytes.h"

namespace kiosk::page {

namespace {
// 128 bits each: neither can be guessed in the life of a kiosk.
constexpr std::size_t secret_bytes = 16;
}  // namespace

Sessions::Sessions(std::chrono::seconds idle_limit, std::size_t most_sessions)
    : idle_limit_(idle_limit), most_sessions_(std::max<std::size_t>(most_sessions, 1)) {}

void Sessions::forget_idle(Clock::time_point now) {
    // A session idle for exactly the limit still lives. No lock is taken here: the callers already
    // hold mutex_, which cannot be locked twice.
    std::erase_if(sessions_,
                  [&](const auto& entry) { return now - entry.second.last_use > idle_limit_; });
    if (held_ && sessions_.find(holder_) == sessions_.end()) {
        held_.reset();
        holder_.clear();
    }
}

Sessions::Opened Sessions::open(Clock::time_point now) {
    Opened opened{random_hex(secret_bytes), random_hex(secret_bytes)};
    const std::lock_guard lock(mutex_);
    forget_idle(now);
    // Makes room before the insert: with 16 sessions and a limit of 16, one goes. The limit is at
    // least 1, so the map is not empty when the oldest is looked for.
    while (sessions_.size() >= most_sessions_) {
        const auto oldest = std::min_element(
            sessions_.begin(), sessions_.end(), [](const auto& left, const auto& right) {
                return left.second.last_use < right.second.last_use;
            });
        sessions_.erase(oldest);
    }
    sessions_[opened.id] = Session{opened.token, now, {}};
    return opened;
}

std::optional<std::string> Sessions::token(std::string_view id, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    forget_idle(now);
    const auto found = sessions_.find(id);
    if (found == sessions_.end()) {
        return std::nullopt;
    }
    found->second.last_use = now;
    return found->second.token;
}

void Sessions::close(std::string_view id) {
    const std::lock_guard lock(mutex_);
    const auto found = sessions_.find(id);
    if (found != sessions_.end()) {
        sessions_.erase(found);
    }
    if (holder_ == id) {
        held_.reset();
        holder_.clear();
    }
}

void Sessions::set_notice(std::string_view id, std::string notice, bool problem) {
    const std::lock_guard lock(mutex_);
    const auto found = sessions_.find(id);
    if (found != sessions_.end()) {
        found->second.notice = {std::move(notice), problem};
    }
}

Notice Sessions::take_notice(std::string_view id) {
    const std::lock_guard lock(mutex_);
    const auto found = sessions_.find(id);
    return found == sessions_.end() ? Notice{} : std::exchange(found->second.notice, {});
}

void Sessions::hold(std::string_view id, HeldUpload upload) {
    const std::lock_guard lock(mutex_);
    // An upload for a session that has ended is dropped on return; otherwise it replaces the one
    // held, whichever session that was for.
    if (sessions_.find(id) == sessions_.end()) {
        return;
    }
    holder_ = id;
    held_ = std::move(upload);
}

std::optional<HeldUpload> Sessions::take_held(std::string_view id, std::string_view name) {
    const std::lock_guard lock(mutex_);
    if (!held_ || holder_ != id || held_->name != name) {
        return std::nullopt;
    }
    // Moving out of an optional leaves it engaged, so the reset is what makes the store empty.
    std::optional<HeldUpload> taken = std::move(held_);
    held_.reset();
    holder_.clear();
    return taken;
}

void Sessions::drop_held(std::string_view id) {
    const std::lock_guard lock(mutex_);
    if (holder_ == id) {
        held_.reset();
        holder_.clear();
    }
}

}  // namespace kiosk::page
