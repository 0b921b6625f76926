// The kiosk's window built at its design size, and built and then given a full 1920x1080
// screen, as a kiosk compositor gives it: what a full-screen start costs beyond a plain one.
// Needs an X display in DISPLAY; each round starts Tcl and Tk afresh, as a start does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/application_gui.h"
#include "app/data_preload.h"
#include "ui/tk/toolkit.h"

namespace {

void build_window(benchmark::State& state, int width, int height) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display in DISPLAY");
        return;
    }
    // The shipped data file and logo, read from the working folder; the kiosk's log lines are
    // left out of the figures.
    std::filesystem::current_path(std::filesystem::path(KIOSK_SOURCE_DIR) / "resources");
    struct QuietLog {
        std::streambuf* kept = std::cout.rdbuf(nullptr);
        ~QuietLog() {
            std::cout.clear();
            std::cout.rdbuf(kept);
        }
    } quiet;
    for (auto _ : state) {
        std::optional<kiosk::tk::Toolkit> toolkit;
        toolkit.emplace("kiosk_benchmarks");
        {
            kiosk::ApplicationGUI kiosk(
                kiosk::tk::Window(*toolkit, "."),
                kiosk::DataPreload(kiosk::ApplicationGUI::resource_path("in.txt")));
            if (width > 0) {
                toolkit->call(
                    {"wm", "geometry", ".", std::to_string(width) + "x" + std::to_string(height)});
            }
            toolkit->call({"update"});
        }
        toolkit.reset();
    }
}

void BM_WindowAtDesignSize(benchmark::State& state) {
    build_window(state, 0, 0);
}
BENCHMARK(BM_WindowAtDesignSize)->Unit(benchmark::kMillisecond);

void BM_WindowFullScreen1920x1080(benchmark::State& state) {
    build_window(state, 1920, 1080);
}
BENCHMARK(BM_WindowFullScreen1920x1080)->Unit(benchmark::kMillisecond);

void BM_WindowLargerNoStep(benchmark::State& state) {
    build_window(state, 800, 650);
}
BENCHMARK(BM_WindowLargerNoStep)->Unit(benchmark::kMillisecond);

}  // namespace
