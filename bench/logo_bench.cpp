// Decoding and scaling a large logo to its 300 by 107 pixels on screen.
#include <benchmark/benchmark.h>

#include <array>

#include "test_png.h"
#include "ui/image_scaling.h"
#include "ui/png_decoder.h"

namespace {

void BM_DecodeAndScaleLogo(benchmark::State& state) {
    const std::string png = kiosk::testing::rgba_png(2000, 500, [](int x, int y) {
        return std::array<std::uint8_t, 4>{
            static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
            static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(x < 1000 ? 255 : y)};
    });
    for (auto _ : state) {
        const kiosk::RgbaImage scaled = kiosk::scale_lanczos3(kiosk::decode_png(png), 300, 107);
        benchmark::DoNotOptimize(scaled.pixels.data());
    }
}
BENCHMARK(BM_DecodeAndScaleLogo)->Unit(benchmark::kMillisecond);

void BM_ScaleShippedSizeLogo(benchmark::State& state) {
    const kiosk::RgbaImage image{900, 320, std::vector<std::uint8_t>(900 * 320 * 4, 128)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(kiosk::scale_lanczos3(image, 300, 107).pixels.data());
    }
}
BENCHMARK(BM_ScaleShippedSizeLogo)->Unit(benchmark::kMillisecond);

}  // namespace
