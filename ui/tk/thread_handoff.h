#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

struct Tcl_Event;

namespace kiosk::tk {

// Hands work from other threads to the thread that runs the toolkit, which does it in its event
// loop, in the order it came. At most `capacity` pieces wait at once, so that a flood from
// another thread cannot bury the toolkit's own events. Made, and destroyed, on the toolkit's
// thread; whatever posts to it must have stopped before it goes.
class ThreadHandoff {
public:
    explicit ThreadHandoff(std::size_t capacity);
    ThreadHandoff(const ThreadHandoff&) = delete;
    ThreadHandoff& operator=(const ThreadHandoff&) = delete;
    ~ThreadHandoff();

    // From any thread; false, and `work` dropped, when `capacity` pieces already wait.
    bool post(std::function<void()> work);

private:
    friend int run_handoff_event(Tcl_Event* event, int flags);
    // Does all that waits.
    void run_waiting();

    const std::size_t capacity_;
    void* toolkit_thread_;
    std::mutex mutex_;
    std::deque<std::function<void()>> waiting_;
    bool event_queued_ = false;
};

}  // namespace kiosk::tk
