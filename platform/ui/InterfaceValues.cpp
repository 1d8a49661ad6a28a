/*
 * Turns attribute text into typed values, giving none rather than a partial value when the text
 * does not fit. Rectangles, sizes and colours share one splitter, which passes each word to the
 * single-number parser and checks the count; the callers then check the ranges.
 */
#include <platform/ui/InterfaceValues.h>

#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

namespace ns {

namespace {

std::optional<std::vector<double>> numbers(const std::string& text, std::size_t count)
{
    std::istringstream in(text);
    std::vector<double> values;
    std::string word;
    while (in >> word) {
        auto value = interfaceNumber(word);
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    if (values.size() != count)
        return std::nullopt;
    return values;
}

}

std::optional<double> interfaceNumber(const std::string& text)
{
    double value = 0;
    auto end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be used up, so "1.5x" gives none; "inf" and "nan" parse but are not
    // finite.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> interfaceBool(const std::string& text)
{
    if (text == "YES" || text == "true")
        return true;
    if (text == "NO" || text == "false")
        return false;
    return std::nullopt;
}

std::optional<Rect> interfaceRect(const std::string& text)
{
    auto v = numbers(text, 4);
    // Only the extents are limited: "-5 0 10 0" is a valid rectangle, "0 0 -1 5" is not.
    if (!v || (*v)[2] < 0 || (*v)[3] < 0)
        return std::nullopt;
    return makeRect((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
}

std::optional<Size> interfaceSize(const std::string& text)
{
    auto v = numbers(text, 2);
    if (!v || (*v)[0] < 0 || (*v)[1] < 0)
        return std::nullopt;
    return Size { (*v)[0], (*v)[1] };
}

std::optional<ColorRef> interfaceColor(const std::string& text)
{
    auto v = numbers(text, 4);
    if (!v)
        return std::nullopt;
    for (double c : *v) {
        // Both ends are allowed; "255 0 0 1" gives none.
        if (c < 0 || c > 1)
            return std::nullopt;
    }
    return Color::deviceRGB((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
}

}
