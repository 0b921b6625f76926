#include "ui/display_scale.h"

#include <gtest/gtest.h>

namespace kiosk {
namespace {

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
    EXPECT_EQ(scale(700), 1050);
    EXPECT_EQ(scale(107), 160);
    EXPECT_EQ(scale(15), 22);
    EXPECT_EQ(scale(5), 8);
    EXPECT_EQ(DisplayScale::for_dpi(120)(107), 134);  // 133.75
    EXPECT_EQ(DisplayScale::for_dpi(96)(107), 107);
}

}  // namespace
}  // namespace kiosk
