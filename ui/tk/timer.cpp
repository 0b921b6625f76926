#include "ui/tk/timer.h"

#include <tcl.h>

#include <exception>
#include <iostream>

namespace kiosk::tk {

Timer::Timer(int milliseconds, std::function<void()> action)
    : action_(std::move(action)), token_(Tcl_CreateTimerHandler(milliseconds, fire, this)) {}

Timer::~Timer() {
    if (token_ != nullptr) {
        Tcl_DeleteTimerHandler(static_cast<Tcl_TimerToken>(token_));
    }
}

void Timer::fire(void* data) {
    auto* timer = static_cast<Timer*>(data);
    timer->token_ = nullptr;
    // The action may destroy or replace this timer, so it runs from here.
    const auto action = std::move(timer->action_);
    try {
        action();
    } catch (const std::exception& error) {
        std::cerr << "Error in timer: " << error.what() << std::endl;
    }
}

}  // namespace kiosk::tk
