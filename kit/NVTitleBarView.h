#pragma once

#include <platform/graphics/Color.h>
#include <platform/graphics/BezierPath.h>
#include <platform/graphics/Gradient.h>
#include <platform/ui/View.h>

// A strip drawn like a light title bar: a white-to-grey gradient from top to bottom and a one-point
// line along its bottom edge; before 10.10 its top-right corner is rounded.
class NVTitleBarView : public ns::View {
    NS_MAKEABLE_OBJECT(NVTitleBarView, ns::View)
public:
    NVTitleBarView() = default;
    explicit NVTitleBarView(ns::Rect frame) : View(frame) { }

    // Puts the fixed gradient and bottom-line colour in place of whatever was given before.
    void awakeFromNib() override;
    void drawRect(ns::Rect dirtyRect) override;

    // The bounds' outline with the bottom-right corner cut by a 10-point curve; not closed.
    ns::BezierPath path() const;
    // Mirrors the path about the horizontal line through `point`: (x, y) goes to (x, 2·py − y).
    void verticallyFlippedPath(ns::BezierPath& path, ns::Point point) const;
    ns::Point centreOfBounds() const;

    ns::GradientRef gradient() const { return m_gradient; }
    void setGradient(ns::GradientRef gradient) { m_gradient = std::move(gradient); }
    ns::ColorRef shadowColor() const { return m_shadowColor; }
    void setShadowColor(ns::ColorRef color) { m_shadowColor = std::move(color); }

    bool setInterfaceProperty(const std::string& name, const std::string& text) override;

private:
    ns::GradientRef m_gradient;
    ns::ColorRef m_shadowColor;
};
