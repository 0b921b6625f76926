#include "virtual_clock.h"

#include <tcl.h>

namespace kiosk::testing {
namespace {

struct Clocks {
    Tcl_GetTimeProc* real_get = nullptr;
    Tcl_ScaleTimeProc* real_scale = nullptr;
    ClientData real_data = nullptr;
    long long virtual_microseconds = 0;
};
Clocks clocks;

void virtual_time(Tcl_Time* time, ClientData) {
    time->sec = static_cast<long>(clocks.virtual_microseconds / 1'000'000);
    time->usec = static_cast<long>(clocks.virtual_microseconds % 1'000'000);
}

// How long Tcl waits for a virtual time to come: not at all, since it only comes by advance.
void no_wait(Tcl_Time* time, ClientData) {
    time->sec = 0;
    time->usec = 0;
}

}  // namespace

VirtualClock::VirtualClock() {
    Tcl_QueryTimeProc(&clocks.real_get, &clocks.real_scale, &clocks.real_data);
    Tcl_Time now;
    Tcl_GetTime(&now);
    clocks.virtual_microseconds = now.sec * 1'000'000LL + now.usec;
    Tcl_SetTimeProc(virtual_time, no_wait, nullptr);
}

VirtualClock::~VirtualClock() {
    Tcl_SetTimeProc(clocks.real_get, clocks.real_scale, clocks.real_data);
}

void VirtualClock::advance(std::chrono::microseconds step) {
    clocks.virtual_microseconds += step.count();
}

}  // namespace kiosk::testing
