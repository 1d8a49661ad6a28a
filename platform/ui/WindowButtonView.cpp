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

void WindowButtonView::mouseDown(const Event&)
{
    m_pressed = m_enabled;
}

void WindowButtonView::mouseUp(const Event& event)
{
    bool pressed = m_pressed;
    m_pressed = false;
    if (!pressed)
        return;
    Point local = convertPointFromView(event.locationInWindow(), nullptr);
    if (pointInRect(local, bounds()))
        performClick();
}

}
