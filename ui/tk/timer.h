#pragma once

#include <functional>

namespace kiosk::tk {

// A one-shot timer of the event loop; destroying it before it fires cancels it.
class Timer {
public:
    Timer(int milliseconds, std::function<void()> action);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

private:
    static void fire(void* data);

    std::function<void()> action_;
    void* token_;
};

}  // namespace kiosk::tk
