/*
 * Supplies the white button's colours to the base cell: a dark title, white fill and grey outline
 * when idle, a white title and blue gradient when pressed.
 */
#include <kit/NVNormalYosemiteButton.h>

ns::ColorRef NVNormalYosemiteButton::titleColor() const
{
    // The float is widened to double, giving about 0.150000006 rather than 0.15.
    return ns::Color::calibratedWhite(static_cast<double>(0.15f), 1.0);
}

ns::ColorRef NVNormalYosemiteButton::titleColorPressed() const
{
    return white();
}

ns::ColorRef NVNormalYosemiteButton::strokeColor() const
{
    return ns::Color::deviceRGB(0.7725, 0.7725, 0.7725, 1.0);
}

ns::ColorRef NVNormalYosemiteButton::backgroundColor() const
{
    return white();
}

ns::ColorRef NVNormalYosemiteButton::strokeColorPressed() const
{
    // An alpha of 0.5 lets what lies beneath show through the outline.
    return ns::Color::deviceRGB(0.1137, 0.451, 0.9961, 0.5);
}

ns::ColorRef NVNormalYosemiteButton::backgroundColorPressed() const
{
    return white();
}

ns::GradientRef NVNormalYosemiteButton::backgroundGradientPressed() const
{
    return deviceGradient(0.4118, 0.698, 0.9922, 0.0, 0.4784, 1.0);
}
