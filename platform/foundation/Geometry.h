/*
 * Plain value types for positions, extents and rectangles, where a rectangle stores its origin and
 * size and works out its edges on each call.
 */
#pragma once

namespace ns {

// Screen geometry: origin at the bottom left, y grows upwards.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The size is taken as given: with a negative width, maxX is less than minX.
struct Rect {
    Point origin;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;

    constexpr double minX() const { return origin.x; }
    constexpr double minY() const { return origin.y; }
    constexpr double maxX() const { return origin.x + size.width; }
    // The top edge, as y grows upwards: y 20 and height 5 give 25.
    constexpr double maxY() const { return origin.y + size.height; }
    constexpr double width() const { return size.width; }
    constexpr double height() const { return size.height; }
};

constexpr Rect makeRect(double x, double y, double w, double h) { return { { x, y }, { w, h } }; }
constexpr Rect zeroRect() { return {}; }

}
