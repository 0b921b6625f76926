#pragma once

#include <fstream>
#include <string>

namespace kiosk::testing {

// The process's peak resident memory in KiB, as the kernel counts it (VmHWM).
inline long peak_resident_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// Starts counting the peak anew from the memory in use now.
inline void reset_peak_resident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace kiosk::testing
