// The kiosk's window built at its design size, and built and then given a full 1920x1080
// screen, as a kiosk compositor gives it, with and without its own keyboard: what a full-screen
// start costs beyond a plain one. And a key of that keyboard pressed, until its letter shows.
// Needs an X display in DISPLAY; each round of a build starts Tcl and Tk afresh, as a start does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/application_gui.h"
#include "app/data_preload.h"
#include "quiet_log.h"
#include "ui/tk/toolkit.h"

namespace {

// Whether the benchmark can run: it needs a display, and the shipped data file and logo, read
// from the working folder.
bool ready(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display in DISPLAY");
        return false;
    }
    std::filesystem::current_path(std::filesystem::path(KIOSK_SOURCE_DIR) / "resources");
    return true;
}

void build_window(benchmark::State& state, int width, int height,
                  kiosk::KioskOptions options = {}) {
    if (!ready(state)) {
        return;
    }
    const QuietLog quiet;
    for (auto _ : state) {
        std::optional<kiosk::tk::Toolkit> toolkit;
        toolkit.emplace("kiosk_benchmarks");
        {
            kiosk::ApplicationGUI kiosk(
                kiosk::tk::Window(*toolkit, "."),
                kiosk::DataPreload(kiosk::ApplicationGUI::resource_path("in.txt")), options);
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

void BM_WindowWithKeyboardFullScreen1920x1080(benchmark::State& state) {
    build_window(state, 1920, 1080, {kiosk::WindowMode::desktop, true});
}
BENCHMARK(BM_WindowWithKeyboardFullScreen1920x1080)->Unit(benchmark::kMillisecond);

// A key of the kiosk's own keyboard pressed, until the field shows its letter: the key's
// command, then Tk's idle work, in which the field is drawn again.
void BM_KeyPressToLetter(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    const QuietLog quiet;
    kiosk::tk::Toolkit toolkit("kiosk_benchmarks");
    kiosk::ApplicationGUI kiosk(kiosk::tk::Window(toolkit, "."),
                                kiosk::DataPreload(kiosk::ApplicationGUI::resource_path("in.txt")),
                                {kiosk::WindowMode::desktop, true});
    toolkit.call({"update"});
    for (auto _ : state) {
        toolkit.call({".keyboard.row0.letter0", "invoke"});
        toolkit.call({"update", "idletasks"});
        state.PauseTiming();
        toolkit.call({".name_entry", "delete", 0, "end"});
        toolkit.call({"update", "idletasks"});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeyPressToLetter)->Unit(benchmark::kMicrosecond);

}  // namespace
