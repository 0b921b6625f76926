#pragma once

namespace kiosk {

namespace tk {
class Toolkit;
}

// The kiosk's pixel sizes are sizes at 96 DPI; on a scaled display each grows by one factor, the
// display's DPI over 96 rounded to the nearest quarter (1, 1.25, 1.5, ...: the steps Windows and
// desktops offer), so that a display of about 85 to 107 DPI keeps the sizes as they are. Fonts
// need no factor: their points already follow the display.
class DisplayScale {
public:
    // The scale of a display with `dpi` dots per inch.
    static DisplayScale for_dpi(double dpi);
    // The scale of the display Tk runs on, from its `tk scaling`.
    static DisplayScale of(tk::Toolkit& toolkit);

    double factor() const { return factor_; }
    // This scale grown by `step`, as the main window's content grows in a larger window.
    DisplayScale grown(double step) const { return DisplayScale(factor_ * step); }
    // `pixels` at 96 DPI on this display, in whole pixels; halves go to the even neighbour, as
    // 107 at 1.5 gives 160.
    int operator()(int pixels) const;

private:
    explicit DisplayScale(double factor) : factor_(factor) {}

    double factor_;
};

// How much content designed at `design_width` x `design_height` grows in a window of `width` x
// `height`: the largest quarter step at which the whole design fits, and at least `smallest`.
double fitting_step(int width, int height, int design_width, int design_height,
                    double smallest = 1);

}  // namespace kiosk
