/*
 * Builds paths as a list of elements, and computes the box they cover. The shape factories go
 * through the same moveTo, lineTo, curveTo and closePath as callers do, so bounds and transform
 * need no knowledge of shapes. Each element stores only where it ends, plus its control points;
 * its start is the point the previous elements left behind, which bounds has to track while
 * walking the list in order.
 */
#include <platform/graphics/BezierPath.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ns {

namespace {

// The control-point distance that makes a cubic curve follow a quarter circle of radius 1.
constexpr double kQuarterArc = 0.5522847498307936;

// The parameters in (0, 1) where one coordinate of a cubic curve has its extremes.
std::vector<double> extremesOf(double p0, double p1, double p2, double p3)
{
    // The derivative, divided by 3: a·t² + b·t + c.
    double a = -p0 + 3 * p1 - 3 * p2 + p3;
    double b = 2 * (p0 - 2 * p1 + p2);
    double c = p1 - p0;
    std::vector<double> roots;
    auto keep = [&](double t) {
        if (t > 0 && t < 1)
            roots.push_back(t);
    };
    // Without a squared term the derivative is a line with at most one root, and the quadratic
    // formula would divide by zero. For 0, 1, 1, 0: a = 0, b = -2, c = 1, so t = 0.5, where the
    // curve reaches 0.75 although its control points lie at 1.
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12)
            keep(-c / b);
        return roots;
    }
    double discriminant = b * b - 4 * a * c;
    // No real root means the coordinate runs one way along the whole curve, so its extremes are
    // the end points.
    if (discriminant < 0)
        return roots;
    double root = std::sqrt(discriminant);
    keep((-b + root) / (2 * a));
    keep((-b - root) / (2 * a));
    return roots;
}

double cubicAt(double p0, double p1, double p2, double p3, double t)
{
    double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

}

BezierPath BezierPath::rect(Rect r)
{
    BezierPath path;
    path.moveTo({ r.minX(), r.minY() });
    path.lineTo({ r.maxX(), r.minY() });
    path.lineTo({ r.maxX(), r.maxY() });
    path.lineTo({ r.minX(), r.maxY() });
    path.closePath();
    return path;
}

BezierPath BezierPath::roundedRect(Rect r, double xRadius, double yRadius)
{
    // Each radius is limited on its own: radii of 15 on a 100 by 20 rectangle become 15 and 10,
    // giving elliptical corners. A negative radius becomes 0.
    double rx = std::clamp(xRadius, 0.0, std::abs(r.width()) / 2);
    double ry = std::clamp(yRadius, 0.0, std::abs(r.height()) / 2);
    if (rx <= 0 || ry <= 0)
        return rect(r);
    double kx = rx * kQuarterArc;
    double ky = ry * kQuarterArc;
    double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    BezierPath path;
    path.moveTo({ x0 + rx, y0 });
    path.lineTo({ x1 - rx, y0 });
    // Each corner leaves along one edge and arrives along the next: the control points lie on the
    // edges, kx or ky away from the arc's ends, so lines and arcs join without a kink.
    path.curveTo({ x1, y0 + ry }, { x1 - rx + kx, y0 }, { x1, y0 + ry - ky });
    path.lineTo({ x1, y1 - ry });
    path.curveTo({ x1 - rx, y1 }, { x1, y1 - ry + ky }, { x1 - rx + kx, y1 });
    path.lineTo({ x0 + rx, y1 });
    path.curveTo({ x0, y1 - ry }, { x0 + rx - kx, y1 }, { x0, y1 - ry + ky });
    path.lineTo({ x0, y0 + ry });
    path.curveTo({ x0 + rx, y0 }, { x0, y0 + ry - ky }, { x0 + rx - kx, y0 });
    path.closePath();
    return path;
}

BezierPath BezierPath::oval(Rect r)
{
    double rx = r.width() / 2, ry = r.height() / 2;
    double cx = r.minX() + rx, cy = r.minY() + ry;
    double kx = rx * kQuarterArc, ky = ry * kQuarterArc;
    BezierPath path;
    // Four quarter arcs from the point at maximum x, passing maximum y, minimum x and minimum y.
    // For a rectangle 8 by 4 at the origin the first arc runs from (8, 2) to (4, 4).
    path.moveTo({ cx + rx, cy });
    path.curveTo({ cx, cy + ry }, { cx + rx, cy + ky }, { cx + kx, cy + ry });
    path.curveTo({ cx - rx, cy }, { cx - kx, cy + ry }, { cx - rx, cy + ky });
    path.curveTo({ cx, cy - ry }, { cx - rx, cy - ky }, { cx - kx, cy - ry });
    path.curveTo({ cx + rx, cy }, { cx + kx, cy - ry }, { cx + rx, cy - ky });
    path.closePath();
    return path;
}

void BezierPath::moveTo(Point p)
{
    m_elements.push_back({ ElementKind::MoveTo, { p } });
}

void BezierPath::lineTo(Point p)
{
    m_elements.push_back({ ElementKind::LineTo, { p } });
}

void BezierPath::curveTo(Point end, Point controlPoint1, Point controlPoint2)
{
    m_elements.push_back({ ElementKind::CurveTo, { end, controlPoint1, controlPoint2 } });
}

void BezierPath::closePath()
{
    m_elements.push_back({ ElementKind::Close, {} });
}

void BezierPath::transform(const AffineTransform& t)
{
    // Moving the control points is enough, since an affine map of a cubic curve is the curve of
    // the mapped points. The line width is not scaled.
    for (auto& element : m_elements)
        for (auto& point : element.points)
            point = t.apply(point);
}

Rect BezierPath::bounds() const
{
    // Starts inside out, so the first included point sets all four sides.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    auto include = [&](Point p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    };
    Point current, subpathStart;
    for (const auto& element : m_elements) {
        switch (element.kind) {
        case ElementKind::MoveTo:
            // A close returns here, so the start of the subpath is remembered before the point is
            // handled like a line's.
            subpathStart = element.points[0];
            [[fallthrough]];
        case ElementKind::LineTo:
            current = element.points[0];
            include(current);
            break;
        case ElementKind::CurveTo: {
            Point end = element.points[0], c1 = element.points[1], c2 = element.points[2];
            include(end);
            // The box can only be touched at the end points or where x or y turns. Both
            // coordinates are evaluated at each such t, so the included point lies on the curve
            // and cannot make the box too large.
            for (double t : extremesOf(current.x, c1.x, c2.x, end.x))
                include({ cubicAt(current.x, c1.x, c2.x, end.x, t), cubicAt(current.y, c1.y, c2.y, end.y, t) });
            for (double t : extremesOf(current.y, c1.y, c2.y, end.y))
                include({ cubicAt(current.x, c1.x, c2.x, end.x, t), cubicAt(current.y, c1.y, c2.y, end.y, t) });
            current = end;
            break;
        }
        case ElementKind::Close:
            // An element added after a close without a new move starts from the subpath's first
            // point. Close has no points, so none may be read here.
            current = subpathStart;
            break;
        }
    }
    // Still inside out: no element contributed a point.
    if (minX > maxX)
        return zeroRect();
    return makeRect(minX, minY, maxX - minX, maxY - minY);
}

}
