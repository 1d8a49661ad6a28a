/*
 * Supplies the preset tints and makes colours from hue, from temperature and from Core Graphics
 * values. Apart from the preset list, built on the first call and kept, the functions hold no
 * state. Temperatures go through fitted curves whose results may leave 0 to 255 and are brought
 * into range at the end.
 */
#include <core/ColorUtilities.h>

#include <platform/foundation/Log.h>
#include <platform/foundation/System.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kKelvinRangeWarning = "Warning: temperature should range between 1000 and 40000";

double normalisedChannel(double value)
{
    // Tested first because clamp would let a NaN through; the logarithms below give one for a
    // negative temperature.
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, 255.0) / 255;
}

}

const std::vector<ns::ColorRef>& nv_defaultColors()
{
    static const std::vector<ns::ColorRef> colors = {
        ns::Color::deviceRGB(0.9448, 0.2431, 0.2577, 1.0),
        ns::Color::deviceRGB(0.9899, 0.4643, 0.0324, 1.0),
        ns::Color::deviceRGB(0.9255, 0.7294, 0.0667, 1.0),
        ns::Color::deviceRGB(0.1412, 0.6353, 0.3059, 1.0),
        ns::Color::deviceRGB(0.1686, 0.5176, 0.8235, 1.0),
        ns::Color::deviceRGB(1.0, 1.0, 1.0, 1.0),
        ns::Color::deviceRGB(0.2902, 0.2902, 0.2902, 1.0),
    };
    return colors;
}

ns::ColorRef nv_colorWithEasyHue(double hue, double saturation, double brightness)
{
    return nv_colorWithEasyHue(hue, saturation, brightness, 1.0);
}

ns::ColorRef nv_colorWithEasyHue(double hue, double saturation, double brightness, double alpha)
{
    // Scales to the 0 to 1 range: hue 180 becomes 0.5, saturation 50 becomes 0.5.
    return ns::Color::calibratedHSB(hue / 360, saturation / 100, brightness / 100, alpha);
}

ns::CGColor nv_CGColorRef(const ns::Color& color)
{
    return ns::cgColorOf(color);
}

ns::ColorRef nv_colorWithCGColorRef(const std::optional<ns::CGColor>& color)
{
    if (!color)
        return nullptr;
    if (ns::System::classRespondsToSelector("NSColor", "colorWithCGColor:"))
        return ns::colorWithCGColor(*color);
    auto ci = ns::CIColor::colorWithCGColor(*color);
    return ci ? ns::colorWithCIColor(*ci) : nullptr;
}

ns::ColorRef colorWithKelvin(double kelvin)
{
    if (kelvin < 1000 || kelvin > 40000)
        ns::log(kKelvinRangeWarning);

    // The curves work in hundreds of kelvin and meet at 66. At 6600 K green comes to about 255.6,
    // clamped to 255, so all three channels are full and the colour is white.
    double t = kelvin / 100;
    double red;
    double green;
    if (t <= 66) {
        red = 255;
        green = 99.4708025861 * std::log(t) - 161.1195681661;
    } else {
        red = 329.698727446 * std::pow(t - 60, -0.1332047592);
        green = 288.1221695283 * std::pow(t - 60, -0.0755148492);
    }
    double blue;
    // The curve has just fallen below 0 at t = 19, about -0.7, so the step to 0 does not show. It
    // also keeps t - 10 positive for the logarithm.
    if (t >= 66)
        blue = 255;
    else if (t <= 19)
        blue = 0;
    else
        blue = 138.5177312231 * std::log(t - 10) - 305.0447927307;

    return ns::Color::calibratedRGB(normalisedChannel(red), normalisedChannel(green), normalisedChannel(blue), 1.0);
}
