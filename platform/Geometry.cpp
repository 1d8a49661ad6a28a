/*
 * Edge arithmetic on rectangles that leaves its arguments unchanged and counts a rectangle as
 * empty unless both width and height are positive, a rule that the union, overlap, containment and
 * rounding functions take from isEmptyRect.
 */
#include <platform/Geometry.h>

#include <algorithm>
#include <cmath>

namespace ns {

bool isEmptyRect(const Rect& r)
{
    // Negating the comparison makes a NaN size empty too, along with zero and negative ones.
    return !(r.size.width > 0 && r.size.height > 0);
}

bool pointInRect(const Point& p, const Rect& r)
{
    // The minimum edges are inside and the maximum edges outside, so a point on the border between
    // two adjoining rectangles belongs to just one of them.
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

Rect insetRect(const Rect& r, double dx, double dy)
{
    return makeRect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

Rect offsetRect(const Rect& r, double dx, double dy)
{
    return makeRect(r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height);
}

Rect intersectionRect(const Rect& a, const Rect& b)
{
    double x0 = std::max(a.minX(), b.minX());
    double y0 = std::max(a.minY(), b.minY());
    double x1 = std::min(a.maxX(), b.maxX());
    double y1 = std::min(a.maxY(), b.maxY());
    // Rectangles that merely touch share no area and end here as well.
    if (x1 <= x0 || y1 <= y0)
        return zeroRect();
    return makeRect(x0, y0, x1 - x0, y1 - y0);
}

Rect unionRect(const Rect& a, const Rect& b)
{
    if (isEmptyRect(a))
        return b;
    if (isEmptyRect(b))
        return a;
    double x0 = std::min(a.minX(), b.minX());
    double y0 = std::min(a.minY(), b.minY());
    double x1 = std::max(a.maxX(), b.maxX());
    double y1 = std::max(a.maxY(), b.maxY());
    return makeRect(x0, y0, x1 - x0, y1 - y0);
}

bool intersectsRect(const Rect& a, const Rect& b)
{
    return !isEmptyRect(intersectionRect(a, b));
}

bool containsRect(const Rect& outer, const Rect& inner)
{
    return !isEmptyRect(inner) && inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX()
        && inner.maxY() <= outer.maxY();
}

Rect integralRect(const Rect& r)
{
    if (isEmptyRect(r))
        return zeroRect();
    // The edges are rounded outwards, not the size: x from 0.5 to 1.5 becomes 0 to 2, so the width
    // grows from 1 to 2.
    double x0 = std::floor(r.minX());
    double y0 = std::floor(r.minY());
    double x1 = std::ceil(r.maxX());
    double y1 = std::ceil(r.maxY());
    return makeRect(x0, y0, x1 - x0, y1 - y0);
}

}
