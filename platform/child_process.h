#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace kiosk {

struct ChildResult {
    // The exit status, or -1 when the program could not be started, ended by a signal, or was
    // ended for taking longer than it may.
    int status = -1;
    std::string output;  // standard output and standard error together, cut at the limit
};

// Runs `arguments` (the program, found on PATH, then its arguments; no shell) with nothing on
// standard input, and collects at most `output_limit` bytes of what it writes, keeping the last
// ones. A program still running after `time_limit` is killed.
ChildResult run_program(const std::vector<std::string>& arguments, std::size_t output_limit,
                        std::chrono::milliseconds time_limit);

}  // namespace kiosk
