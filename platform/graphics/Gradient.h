#pragma once

#include <platform/graphics/Color.h>
#include <platform/foundation/Geometry.h>

#include <memory>
#include <utility>
#include <vector>

namespace ns {

class Gradient;
using GradientRef = std::shared_ptr<const Gradient>;

// A linear gradient through a list of colours spread evenly from the first, at location 0, to the
// last, at location 1. Immutable.
class Gradient final : public Object {
    NS_OBJECT(Gradient, Object)
public:
    // None for fewer than two colours or a missing one, as the platform gives no gradient then.
    static GradientRef withColors(std::vector<ColorRef> colors);

    const std::vector<ColorRef>& colors() const { return m_colors; }
    // The location of each colour, 0 to 1.
    std::vector<double> locations() const;

    // Where a gradient drawn into `rect` at `angle` begins and ends: the line through the middle of
    // the rectangle in that direction, just long enough that the ends touch its farthest corners.
    // The angle is in degrees counter-clockwise from the positive x axis: 0 runs from left to right,
    // -90 from top to bottom (y up).
    static std::pair<Point, Point> endPointsIn(Rect rect, double angle);

    explicit Gradient(std::vector<ColorRef> colors);

private:
    std::vector<ColorRef> m_colors;
};

}
