/*
 * Supplies the green button's colours to the base cell through overrides: a white title in both
 * states, and a gradient and outline for each.
 */
#include <kit/NVGreenYosemiteButtonCell.h>

ns::ColorRef NVGreenYosemiteButtonCell::titleColor() const
{
    return white();
}

ns::ColorRef NVGreenYosemiteButtonCell::titleColorPressed() const
{
    return white();
}

ns::GradientRef NVGreenYosemiteButtonCell::backgroundGradient() const
{
    return deviceGradient(0.5373, 0.8627, 0.4235, 0.3725, 0.6863, 0.2706);
}

ns::ColorRef NVGreenYosemiteButtonCell::strokeColor() const
{
    return ns::Color::deviceRGB(0.3608, 0.6627, 0.2549, 1.0);
}

ns::ColorRef NVGreenYosemiteButtonCell::strokeColorPressed() const
{
    return ns::Color::deviceRGB(0.2745, 0.502, 0.1882, 1.0);
}

ns::GradientRef NVGreenYosemiteButtonCell::backgroundGradientPressed() const
{
    // Each component is lower than its idle counterpart (0.8627 becomes 0.7608, for instance), so
    // the pressed fill is darker.
    return deviceGradient(0.4745, 0.7608, 0.3725, 0.3216, 0.5882, 0.2314);
}
