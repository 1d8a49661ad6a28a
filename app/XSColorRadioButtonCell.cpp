/*
 * Holds a colour of its own and paints it as a circle whose look depends on the control state.
 */
#include <app/XSColorRadioButtonCell.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/View.h>

void XSColorRadioButtonCell::setColor(const ns::ColorRef& color)
{
    m_color = color ? color->colorWithAlphaComponent(color->alphaComponent()) : nullptr;
}

void XSColorRadioButtonCell::drawInteriorWithFrame(ns::Rect cellFrame, ns::View&)
{
    auto context = ns::GraphicsContext::current();
    if (!context)
        return;
    // A 20 by 20 cell gives a 13 by 13 circle; when on, the coloured disc inside it is 9 by 9.
    ns::Rect outerRect = ns::insetRect(cellFrame, 3.5, 3.5);
    auto outer = ns::BezierPath::oval(outerRect);
    // Saved and restored so that the colours set here do not reach later drawing.
    context->saveGraphicsState();
    if (state() == ns::ControlStateValueOn) {
        context->setFillColor(ns::Color::calibratedWhite(1.0, 1.0));
        context->fillPath(outer);
        context->setFillColor(m_color);
        context->fillPath(ns::BezierPath::oval(ns::insetRect(outerRect, 2.0, 2.0)));
        // Stroked last so the outline lies over the white disc's edge.
        outer.setLineWidth(2.0);
        context->setStrokeColor(ns::Color::calibratedWhite(static_cast<double>(0.3f), 1.0));
        context->strokePath(outer);
    } else {
        context->setFillColor(m_color);
        context->fillPath(outer);
    }
    context->restoreGraphicsState();
}
