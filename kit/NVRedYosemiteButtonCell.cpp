/*
 * Supplies the red button's colours to the base cell: a white title in both states, and a gradient
 * and outline for each.
 */
#include <kit/NVRedYosemiteButtonCell.h>

ns::ColorRef NVRedYosemiteButtonCell::titleColor() const
{
    return white();
}

ns::ColorRef NVRedYosemiteButtonCell::titleColorPressed() const
{
    return white();
}

ns::GradientRef NVRedYosemiteButtonCell::backgroundGradient() const
{
    return deviceGradient(0.9639, 0.3425, 0.3925, 0.9725, 0.2471, 0.2824);
}

ns::ColorRef NVRedYosemiteButtonCell::strokeColor() const
{
    // Half transparent, as is the pressed outline, so the shade seen depends on what is painted
    // beneath.
    return ns::Color::deviceRGB(0.9398, 0.2536, 0.334, 0.5);
}

ns::ColorRef NVRedYosemiteButtonCell::strokeColorPressed() const
{
    return ns::Color::deviceRGB(0.8375, 0.0, 0.0534, 0.5);
}

ns::GradientRef NVRedYosemiteButtonCell::backgroundGradientPressed() const
{
    return deviceGradient(0.9765, 0.3451, 0.3765, 0.9882, 0.2, 0.1137);
}
