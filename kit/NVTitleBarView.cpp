/*
 * Fills a strip with a gradient and draws a thin line over it, both normally given their colours
 * when the interface file has loaded. The filled shape depends on the system: a plain rectangle
 * where the visual-effect class exists, otherwise an outline built with its rounded corner at the
 * bottom and mirrored before use. Gradient and line are each left out when null.
 */
#include "NVTitleBarView.h"

#include "InterfaceProperty.h"

#include <platform/foundation/System.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/InterfaceValues.h>

namespace {

constexpr double kCornerLength = 10;

}

void NVTitleBarView::awakeFromNib()
{
    View::awakeFromNib();
    setGradient(ns::Gradient::withColors({ ns::Color::deviceRGB(1.0, 1.0, 1.0, 1.0), ns::Color::deviceRGB(0.8018, 0.7873, 0.8021, 1.0) }));
    setShadowColor(ns::Color::deviceRGB(0.549, 0.549, 0.549, double(0.8f)));
}

ns::BezierPath NVTitleBarView::path() const
{
    auto b = bounds();
    ns::BezierPath result;
    result.moveTo({ b.minX(), b.minY() });
    result.lineTo({ b.maxX() - kCornerLength, b.minY() });
    // Both control points lie on the corner itself, so the curve leaves along the bottom edge and
    // arrives along the right one. With bounds 200 wide starting at the origin, it runs from (190,
    // 0) to (200, 10).
    result.curveTo({ b.maxX(), b.minY() + kCornerLength }, { b.maxX(), b.minY() }, { b.maxX(), b.minY() });
    result.lineTo({ b.maxX(), b.maxY() });
    result.lineTo({ b.minX(), b.maxY() });
    result.lineTo({ b.minX(), b.minY() });
    return result;
}

void NVTitleBarView::verticallyFlippedPath(ns::BezierPath& path, ns::Point point) const
{
    // A point meets these steps from last to first: shift the axis to zero, negate y, shift back.
    // With point.y = 15, a y of 10 becomes -5, then 5, then 20.
    auto flip = ns::AffineTransform::identity().translatedBy(point.x, point.y).scaledBy(1, -1).translatedBy(-point.x, -point.y);
    path.transform(flip);
}

ns::Point NVTitleBarView::centreOfBounds() const
{
    auto b = bounds();
    return { b.minX() + b.width() / 2, b.minY() + b.height() / 2 };
}

void NVTitleBarView::drawRect(ns::Rect dirtyRect)
{
    View::drawRect(dirtyRect);
    auto context = ns::GraphicsContext::current();
    if (!context)
        return;
    ns::BezierPath shape;
    if (ns::System::classExists("NSVisualEffectView")) {
        shape = ns::BezierPath::rect(bounds());
    } else {
        shape = path();
        verticallyFlippedPath(shape, centreOfBounds());
    }
    if (auto g = gradient())
        context->drawGradient(*g, shape, -90);
    if (auto line = shadowColor()) {
        context->setFillColor(line);
        context->fillRect(ns::makeRect(bounds().minX(), bounds().minY(), bounds().width(), 1.0));
    }
}

bool NVTitleBarView::setInterfaceProperty(const std::string& name, const std::string& text)
{
    // Accepted so that files may carry it; awakeFromNib replaces it.
    if (name == "shadowColor")
        return applyInterfaceValue(ns::interfaceColor(text), [&](ns::ColorRef c) { setShadowColor(std::move(c)); });
    return View::setInterfaceProperty(name, text);
}
