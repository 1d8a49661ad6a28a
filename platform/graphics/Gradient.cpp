/*
 * Refuses colour lists a gradient cannot use, spaces colours evenly and, independently of any one
 * gradient, turns an angle and a rectangle into the line a gradient runs along.
 */
#include <platform/graphics/Gradient.h>

#include <cmath>
#include <numbers>

namespace ns {

namespace {

// The cosine and sine of an angle in degrees, exact at the multiples of 90 that views use.
std::pair<double, double> directionOf(double degrees)
{
    // fmod keeps the sign, so -90 becomes 270 and yields exactly (0, -1), with no rounding residue
    // from the cosine.
    double turns = std::fmod(degrees, 360.0);
    if (turns < 0)
        turns += 360;
    if (turns == 0)
        return { 1, 0 };
    if (turns == 90)
        return { 0, 1 };
    if (turns == 180)
        return { -1, 0 };
    if (turns == 270)
        return { 0, -1 };
    double radians = degrees * std::numbers::pi / 180;
    return { std::cos(radians), std::sin(radians) };
}

}

Gradient::Gradient(std::vector<ColorRef> colors)
    : m_colors(std::move(colors))
{
}

GradientRef Gradient::withColors(std::vector<ColorRef> colors)
{
    if (colors.size() < 2)
        return nullptr;
    for (const auto& color : colors)
        if (!color)
            return nullptr;
    return std::make_shared<const Gradient>(std::move(colors));
}

std::vector<double> Gradient::locations() const
{
    std::vector<double> result;
    if (m_colors.empty())
        return result;
    // The empty list has left already, as size() - 1 would wrap round for it. Three colours give
    // 0, 0.5 and 1.
    std::size_t last = m_colors.size() - 1;
    for (std::size_t i = 0; i <= last; ++i)
        result.push_back(last == 0 ? 0 : double(i) / double(last));
    return result;
}

std::pair<Point, Point> Gradient::endPointsIn(Rect rect, double angle)
{
    auto [dx, dy] = directionOf(angle);
    // Half the rectangle's extent along the direction: 100 by 50 at -90 gives 25, so with its
    // corner at the origin the line runs from (50, 50) to (50, 0).
    double half = (std::abs(rect.width() * dx) + std::abs(rect.height() * dy)) / 2;
    Point middle { rect.minX() + rect.width() / 2, rect.minY() + rect.height() / 2 };
    return { { middle.x - dx * half, middle.y - dy * half }, { middle.x + dx * half, middle.y + dy * half } };
}

}
