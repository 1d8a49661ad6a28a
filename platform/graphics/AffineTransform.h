#pragma once

#include <platform/foundation/Geometry.h>

namespace ns {

// A 2-D affine transform: x' = m11·x + m21·y + tX, y' = m12·x + m22·y + tY.
struct AffineTransform {
    double m11 = 1;
    double m12 = 0;
    double m21 = 0;
    double m22 = 1;
    double tX = 0;
    double tY = 0;
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(double x, double y) { return { 1, 0, 0, 1, x, y }; }
    static constexpr AffineTransform scale(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }

    // This transform applied first, then `next`.
    constexpr AffineTransform appending(const AffineTransform& next) const
    {
        return {
            m11 * next.m11 + m12 * next.m21,
            m11 * next.m12 + m12 * next.m22,
            m21 * next.m11 + m22 * next.m21,
            m21 * next.m12 + m22 * next.m22,
            tX * next.m11 + tY * next.m21 + next.tX,
            tX * next.m12 + tY * next.m22 + next.tY,
        };
    }
    // `first` applied first, then this transform.
    constexpr AffineTransform prepending(const AffineTransform& first) const { return first.appending(*this); }

    // The platform transform's translateXBy:yBy: and scaleXBy:yBy:: the new step applies to a point
    // before the steps already in the transform.
    constexpr AffineTransform translatedBy(double x, double y) const { return prepending(translation(x, y)); }
    constexpr AffineTransform scaledBy(double sx, double sy) const { return prepending(scale(sx, sy)); }

    constexpr Point apply(Point p) const { return { m11 * p.x + m21 * p.y + tX, m12 * p.x + m22 * p.y + tY }; }
};

}
