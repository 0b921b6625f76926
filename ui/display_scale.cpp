#include "ui/display_scale.h"

#include <algorithm>
#include <cmath>

#include "ui/tk/toolkit.h"

namespace kiosk {
namespace {

// Tk's scaling is in pixels per point, 72 points an inch.
constexpr double points_per_inch = 72;
constexpr double reference_dpi = 96;

}  // namespace

DisplayScale DisplayScale::for_dpi(double dpi) {
    // A display below 96 DPI keeps the sizes at 96: its fonts come out smaller, not larger.
    return DisplayScale(std::max(1.0, std::round(dpi / reference_dpi * 4) / 4));
}

DisplayScale DisplayScale::of(tk::Toolkit& toolkit) {
    return for_dpi(toolkit.call({"tk", "scaling"}).to_double() * points_per_inch);
}

int DisplayScale::operator()(int pixels) const {
    return static_cast<int>(std::nearbyint(pixels * factor_));
}

double fitting_step(int width, int height, int design_width, int design_height, double smallest) {
    const double fit = std::min(static_cast<double>(width) / design_width,
                                static_cast<double>(height) / design_height);
    return std::max(smallest, std::floor(fit * 4) / 4);
}

}  // namespace kiosk
