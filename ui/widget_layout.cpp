// The geometry of the widgets that needs no GL.
#include "media/font.h"
#include "ui/widget_draw.h"

#include <algorithm>
#include <cstdio>

SliderLayout MenuSliderLayout(const MenuSlider* slider, float width, float split)
{
    // The value column always has room for the text of 1000.00.
    char reference[64];
    snprintf(reference, sizeof reference, "%.2f", (double)std::max((float)slider->maximum, 1000.0f));
    double range = slider->maximum - slider->minimum;
    double f = range > 0 ? std::clamp((slider->value - slider->minimum) / range, 0.0, 1.0) : 1.0;
    float s = width * split + WidgetBorder;
    return {TextWidth(reference), s, s + (width - s) * (float)f};
}
