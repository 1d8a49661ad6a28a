#pragma once

#include <platform/graphics/Color.h>
#include <platform/foundation/Geometry.h>

#include <optional>
#include <string>

namespace ns {

// The attribute texts of interface files: numbers as C numbers, "YES"/"NO" (or true/false),
// rectangles as "x y width height", sizes as "width height", colours as "red green blue alpha" in
// device RGB. Each answers none for text that is not such a value.
std::optional<double> interfaceNumber(const std::string& text);
std::optional<bool> interfaceBool(const std::string& text);
std::optional<Rect> interfaceRect(const std::string& text);
std::optional<Size> interfaceSize(const std::string& text);
std::optional<ColorRef> interfaceColor(const std::string& text);

// Hands a parsed value to `set` when the text was one; answers whether it was.
template<class T, class Setter>
bool setInterfaceValue(const std::optional<T>& value, Setter&& set)
{
    if (value)
        set(*value);
    return value.has_value();
}

}
