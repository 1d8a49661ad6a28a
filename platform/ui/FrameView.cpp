#include <platform/Window.h>
#include <platform/ui/FrameView.h>

namespace ns {

Rect FrameView::titleBarRect() const
{
    auto w = window();
    if (!w || !(w->styleMask() & WindowStyleMaskTitled))
        return zeroRect();
    Rect b = bounds();
    double height = std::min(Window::TitleBarHeight, b.height());
    return makeRect(0, b.height() - height, b.width(), height);
}

void FrameView::drawRect(Rect)
{
}

void FrameView::mouseDown(const Event&)
{
    // The title bar and, for a window movable by its background, the background move the window:
    // that is the desktop's to carry out; nothing passes on from here.
}

}
