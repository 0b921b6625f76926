#pragma once

#include <iostream>

// The kiosk's log lines are left out of the figures while one of these lives.
struct QuietLog {
    std::streambuf* kept = std::cout.rdbuf(nullptr);
    ~QuietLog() {
        std::cout.clear();
        std::cout.rdbuf(kept);
    }
};
