/*
 * Checks the arithmetic that turns a screen's DPI and size into a scale. The DPI gives a factor in
 * quarter steps, the factor turns design sizes into whole pixels, and fitting_step picks how far
 * the content may grow or shrink in a window.
 */
#include "ui/display_scale.h"

#include <gtest/gtest.h>

namespace kiosk {
namespace {

// Halfway values go up: 108 / 96 = 1.125 becomes 1.25, while 107 / 96, about 1.115, stays at 1.
// Below 96 DPI the factor remains 1.
TEST(DisplayScale, FactorIsTheDpiOver96InQuartersFromOne) {
    const std::pair<double, double> dpi_and_factor[] = {
        {72, 1},    {84, 1},    {96, 1},     {100, 1}, {107, 1},   {108, 1.25}, {120, 1.25},
        {132, 1.5}, {144, 1.5}, {168, 1.75}, {192, 2}, {240, 2.5}, {288, 3},
    };
    for (const auto& [dpi, factor] : dpi_and_factor) {
        EXPECT_EQ(DisplayScale::for_dpi(dpi).factor(), factor) << dpi << " DPI";
    }
}

TEST(DisplayScale, SizesRoundToWholePixelsHalvesToEven) {
    const DisplayScale scale = DisplayScale::for_dpi(144);
    // The factor is 1.5: 107 gives 160.5 and goes to 160, 15 gives 22.5 and goes to 22, but 5
    // gives 7.5 and goes to 8.
    EXPECT_EQ(scale(700), 1050);
    EXPECT_EQ(scale(107), 160);
    EXPECT_EQ(scale(15), 22);
    EXPECT_EQ(scale(5), 8);
    EXPECT_EQ(DisplayScale::for_dpi(120)(107), 134);  // 133.75
    EXPECT_EQ(DisplayScale::for_dpi(96)(107), 107);
}

TEST(DisplayScale, ContentGrowsByTheLargestQuarterStepThatFits) {
    struct Case {
        int width, height, design_width, design_height;
        double step;
    };
    const Case cases[] = {
        {700, 600, 700, 600, 1},     {699, 500, 700, 600, 1},     // at or below design size
        {874, 749, 700, 600, 1},     {875, 750, 700, 600, 1.25},  // the first step, exactly
        {1280, 1024, 700, 600, 1.5}, {1920, 1080, 700, 600, 1.75},
        {1920, 1200, 700, 600, 2},   {3840, 2160, 700, 600, 3.5},
        {1920, 1080, 1050, 900, 1},  {2880, 1620, 1050, 900, 1.75},  // at 144 DPI
        {1280, 600, 700, 600, 1},    {700, 1200, 700, 600, 1},       // one side only
    };
    // The tighter side decides: 1280 / 700 is about 1.83 but 1024 / 600 about 1.71, so the step is
    // 1.5. Without a smallest step given, the result stays at 1 even for 699x500.
    for (const auto& c : cases) {
        EXPECT_EQ(fitting_step(c.width, c.height, c.design_width, c.design_height), c.step)
            << c.width << "x" << c.height << " for " << c.design_width << "x" << c.design_height;
    }
    EXPECT_EQ(DisplayScale::for_dpi(144).grown(1.75)(20), 52);  // 52.5, to the even neighbour
}

TEST(DisplayScale, OnASmallScreenContentShrinksByQuarterStepsToItsSmallest) {
    struct Case {
        int width, height;
        double step;
    };
    const Case cases[] = {
        {800, 480, 0.75}, {1024, 600, 1},     {1280, 720, 1},
        {720, 1280, 1},  // the kiosks' screens
        {699, 600, 0.75}, {525, 450, 0.75},   {524, 450, 0.5},
        {200, 100, 0.5},  {1920, 1080, 1.75},  // and grows as before
    };
    for (const auto& c : cases) {
        // With 0.5 as the smallest step, 480 / 600 = 0.8 gives 0.75, and 200x100 stops at 0.5
        // although it would need less.
        EXPECT_EQ(fitting_step(c.width, c.height, 700, 600, 0.5), c.step)
            << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace kiosk
