/*
 * Overrides the normal button's colour hooks with a blue look, one set for the resting state and
 * one for the pressed.
 */
#include <kit/NVBlueYosemiteButtonCell.h>

ns::ColorRef NVBlueYosemiteButtonCell::titleColor() const
{
    return white();
}

ns::ColorRef NVBlueYosemiteButtonCell::titleColorPressed() const
{
    // The title does not change when pressed; the darker gradient and outline show the press.
    return white();
}

ns::GradientRef NVBlueYosemiteButtonCell::backgroundGradient() const
{
    return deviceGradient(0.4118, 0.698, 0.9922, 0.0, 0.4784, 1.0);
}

ns::ColorRef NVBlueYosemiteButtonCell::strokeColor() const
{
    // Half transparent, as when pressed, so what lies beneath tints the outline.
    return ns::Color::deviceRGB(0.1137, 0.451, 0.9961, 0.5);
}

ns::ColorRef NVBlueYosemiteButtonCell::strokeColorPressed() const
{
    return ns::Color::deviceRGB(0.0353, 0.2588, 0.8784, 0.5);
}

ns::GradientRef NVBlueYosemiteButtonCell::backgroundGradientPressed() const
{
    return deviceGradient(0.3176, 0.6078, 0.9843, 0.0824, 0.4196, 0.8784);
}
