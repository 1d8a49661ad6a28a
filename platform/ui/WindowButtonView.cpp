#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/Event.h>
#include <platform/ui/WindowButtonView.h>

namespace ns {

void WindowButtonView::performClick()
{
    auto w = window();
    if (!w || !m_enabled)
        return;
    switch (m_kind) {
    case WindowButton::Close:
        w->performClose();
        break;
    case WindowButton::Miniaturize:
        w->miniaturize();
        break;
    case WindowButton::Zoom:
        w->zoom();
        break;
    case WindowButton::FullScreen:
        w->setStyleMask(w->styleMask() ^ WindowStyleMaskFullScreen);
        break;
    }
}

void WindowButtonView::drawRect(Rect)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    static const ColorRef colors[] = { Color::deviceRGB(1, 0.37, 0.34, 1), Color::deviceRGB(1, 0.74, 0.18, 1),
        Color::deviceRGB(0.16, 0.79, 0.25, 1), Color::deviceRGB(0.55, 0.55, 0.58, 1) };
    static const auto disabled = Color::calibratedWhite(0.8, 1), edge = Color::calibratedWhite(0, 0.18);
    static const auto pressedShade = Color::calibratedWhite(0, 0.2);
    std::size_t index = m_kind == WindowButton::FullScreen ? 3 : static_cast<std::size_t>(m_kind);
    Rect b = bounds();
    auto circle = BezierPath::oval(makeRect(b.minX() + 0.5, b.minY() + 0.5, b.width() - 1, b.height() - 1));
    context->setFillColor(m_enabled ? colors[index] : disabled);
    context->fillPath(circle);
    if (m_pressed) {
        context->setFillColor(pressedShade);
        context->fillPath(circle);
    }
    context->setStrokeColor(edge);
    context->strokePath(circle);
}

void WindowButtonView::mouseDown(const Event&)
{
    m_pressed = m_enabled;
    setNeedsDisplay(true);
}

void WindowButtonView::mouseUp(const Event& event)
{
    bool pressed = m_pressed;
    m_pressed = false;
    setNeedsDisplay(true);
    if (!pressed)
        return;
    Point local = convertPointFromView(event.locationInWindow(), nullptr);
    if (pointInRect(local, bounds()))
        performClick();
}

}
