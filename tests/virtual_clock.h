#pragma once

#include <chrono>

namespace kiosk::testing {

// Replaces the clock by which Tcl fires its timers with one that stands still until the test
// moves it on, so that timers can be counted whatever the machine's speed. The real clock is
// back when this goes. One at a time: Tcl has one clock per process.
class VirtualClock {
public:
    VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;
    ~VirtualClock();

    void advance(std::chrono::microseconds step);
};

}  // namespace kiosk::testing
