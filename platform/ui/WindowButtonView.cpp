/*
 * Draws a title bar button as a filled oval and turns a mouse click into an action on the window
 * that holds it. A press is kept in m_pressed, and the release calls performClick() if the pointer
 * is still within the bounds. performClick() then picks the window call by m_kind.
 */
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/Event.h>
#include <platform/ui/WindowButtonView.h>

namespace ns {

namespace {

ColorRef colorOf(WindowButton kind, bool enabled)
{
    static const auto close = Color::deviceRGB(1.0, 0.37, 0.34, 1);
    static const auto miniaturize = Color::deviceRGB(1.0, 0.74, 0.18, 1);
    static const auto zoom = Color::deviceRGB(0.16, 0.79, 0.25, 1);
    static const auto fullScreen = Color::deviceRGB(0.55, 0.55, 0.58, 1);
    static const auto disabled = Color::calibratedWhite(0.8, 1);
    if (!enabled)
        return disabled;
    switch (kind) {
    case WindowButton::Close: return close;
    case WindowButton::Miniaturize: return miniaturize;
    case WindowButton::Zoom: return zoom;
    case WindowButton::FullScreen: return fullScreen;
    }
    return disabled;
}

}

void WindowButtonView::drawRect(Rect)
{
    auto context = GraphicsContext::current();
    if (!context)
        return;
    context->setFillColor(colorOf(m_kind, m_enabled));
    context->fillPath(BezierPath::oval(bounds()));
}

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
        // XOR flips just the full screen bit, so the same click enters and leaves full screen
        // while the other style bits stay.
        w->setStyleMask(w->styleMask() ^ WindowStyleMaskFullScreen);
        break;
    }
}

void WindowButtonView::mouseDown(const Event&)
{
    // A disabled button records no press, so the release that follows does nothing.
    m_pressed = m_enabled;
}

void WindowButtonView::mouseUp(const Event& event)
{
    bool pressed = m_pressed;
    // Cleared before the position is tested, so a release outside the button ends the press too.
    m_pressed = false;
    if (!pressed)
        return;
    Point local = convertPointFromView(event.locationInWindow(), nullptr);
    if (pointInRect(local, bounds()))
        performClick();
}

}
