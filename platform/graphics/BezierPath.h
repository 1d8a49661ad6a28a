#pragma once

#include <platform/foundation/Geometry.h>
#include <platform/graphics/AffineTransform.h>

#include <vector>

namespace ns {

// A path of straight lines and cubic curves in the coordinates of whoever draws it. A value: copies
// are independent.
class BezierPath {
public:
    enum class ElementKind { MoveTo, LineTo, CurveTo, Close };
    struct Element {
        ElementKind kind;
        // MoveTo and LineTo: the point. CurveTo: the end point, then the two control points. Close: none.
        std::vector<Point> points;
        friend bool operator==(const Element&, const Element&) = default;
    };

    BezierPath() = default;
    static BezierPath rect(Rect);
    // The radii are limited to half the rectangle's width and height; 0 gives a plain rectangle.
    static BezierPath roundedRect(Rect, double xRadius, double yRadius);
    static BezierPath oval(Rect);

    void moveTo(Point);
    void lineTo(Point);
    void curveTo(Point end, Point controlPoint1, Point controlPoint2);
    void closePath();
    // Transforms every point of the path in place.
    void transform(const AffineTransform&);

    const std::vector<Element>& elements() const { return m_elements; }
    bool isEmpty() const { return m_elements.empty(); }
    // The smallest rectangle holding the path as drawn (curves by their extremes, not their
    // control points); the zero rectangle for an empty path.
    Rect bounds() const;

    // The width strokes of this path are drawn with; 1 by default.
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }

    friend bool operator==(const BezierPath&, const BezierPath&) = default;

private:
    std::vector<Element> m_elements;
    double m_lineWidth = 1;
};

}
