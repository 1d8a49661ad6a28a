#include <platform/Window.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/Event.h>
#include <platform/ui/FrameView.h>

#include <algorithm>

namespace ns {

ColorRef FrameView::defaultBackgroundColor()
{
    static const auto color = Color::calibratedWhite(0.93, 1);
    return color;
}

Rect FrameView::titleBarRect() const
{
    auto w = window();
    if (!w || !(w->styleMask() & WindowStyleMaskTitled))
        return zeroRect();
    Rect b = bounds();
    double height = std::min(Window::TitleBarHeight, b.height());
    return makeRect(0, b.height() - height, b.width(), height);
}

// The window's own look, the same headless, in pictures and on the desktop: its background, and
// for a titled window a title bar with a line under it and the title centred.
void FrameView::drawRect(Rect dirtyRect)
{
    auto w = window();
    auto* context = GraphicsContext::current();
    if (!w || !context)
        return;
    context->setFillColor(w->backgroundColor() ? w->backgroundColor() : defaultBackgroundColor());
    context->fillRect(dirtyRect);

    Rect bar = titleBarRect();
    if (isEmptyRect(bar) || w->titlebarAppearsTransparent())
        return;
    static const auto barTop = Color::calibratedWhite(0.92, 1), barBottom = Color::calibratedWhite(0.84, 1);
    static const auto line = Color::calibratedWhite(0.68, 1), text = Color::calibratedWhite(0.2, 1);
    static const auto shade = Gradient::withColors({ barBottom, barTop });
    context->drawGradient(*shade, bar, 90);
    context->setFillColor(line);
    context->fillRect(makeRect(bar.minX(), bar.minY(), bar.width(), 1));
    if (w->titleVisibility() == WindowTitleVisibility::Hidden || w->title().empty())
        return;
    TextAttributes attributes { Font::systemFontOfSize(13), text };
    Size size = attributes.font.sizeOfText(w->title());
    Point origin { bar.minX() + (bar.width() - size.width) / 2, bar.minY() + (bar.height() - size.height) / 2 };
    context->drawText(w->title(), origin, attributes);
}

void FrameView::mouseDown(const Event& event)
{
    // Nothing under the press took it: the title bar, or any background of a window movable by it,
    // moves the window.
    auto w = window();
    if (!w)
        return;
    Point local = convertPointFromView(event.locationInWindow(), nullptr);
    if (pointInRect(local, titleBarRect()) || w->isMovableByWindowBackground())
        w->performWindowDrag(event);
}

}
