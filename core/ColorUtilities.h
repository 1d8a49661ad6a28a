#pragma once

#include <platform/graphics/Color.h>

#include <optional>
#include <vector>

// The seven preset tint colours in device RGB, alpha 1: red, orange, yellow, green, blue, white and
// dark grey. Built once; every call gives the same colour objects.
const std::vector<ns::ColorRef>& nv_defaultColors();

// Hue in degrees, saturation and brightness in percent; a calibrated colour.
ns::ColorRef nv_colorWithEasyHue(double hue, double saturation, double brightness);
ns::ColorRef nv_colorWithEasyHue(double hue, double saturation, double brightness, double alpha);

ns::CGColor nv_CGColorRef(const ns::Color&);
// None for none. Systems whose colour class cannot take a Core Graphics colour go through Core Image.
ns::ColorRef nv_colorWithCGColorRef(const std::optional<ns::CGColor>&);

// The colour of a black body at the temperature, calibrated RGB, alpha 1. Outside 1000 to 40000 K it
// logs a warning and computes the colour all the same.
ns::ColorRef colorWithKelvin(double kelvin);
