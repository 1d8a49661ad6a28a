#include <platform/ui/Window.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/Event.h>
#include <platform/ui/FrameView.h>

namespace ns {

namespace {

constexpr double kTitleFontSize = 13;

struct Palette {
    ColorRef background = Color::calibratedWhite(0.93, 1);
    ColorRef titleBar = Color::calibratedWhite(0.88, 1);
    ColorRef titleBarLine = Color::calibratedWhite(0.72, 1);
    ColorRef title = Color::calibratedWhite(0.25, 1);
};

const Palette& palette()
{
    static const Palette colors;
    return colors;
}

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

void FrameView::drawRect(Rect dirtyRect)
{
    auto w = window();
    auto context = GraphicsContext::current();
    if (!w || !context)
        return;
    context->setFillColor(w->backgroundColor() ? w->backgroundColor() : palette().background);
    // Only around the part redrawn: the clip makes its edges.
    context->fillRect(intersectionRect(bounds(), insetRect(dirtyRect, -1, -1)));
    Rect bar = titleBarRect();
    // A part redrawn below the title bar lays out no title.
    if (isEmptyRect(intersectionRect(bar, dirtyRect)))
        return;
    if (!w->titlebarAppearsTransparent()) {
        context->setFillColor(palette().titleBar);
        context->fillRect(bar);
        context->setFillColor(palette().titleBarLine);
        context->fillRect(makeRect(bar.minX(), bar.minY(), bar.width(), 1));
    }
    if (w->titleVisibility() == WindowTitleVisibility::Hidden || w->title().empty())
        return;
    TextAttributes attributes { Font::systemFontOfSize(kTitleFontSize), palette().title };
    Size text = attributes.font.sizeOfText(w->title());
    context->drawText(w->title(), { bar.minX() + (bar.width() - text.width) / 2, bar.minY() + (bar.height() - text.height) / 2 }, attributes);
}

void FrameView::mouseDown(const Event& event)
{
    // Nothing under the press took it: the title bar, or any background of a window movable by it,
    // moves the window. The desktop carries that out; nothing passes on from here.
    auto w = window();
    if (!w)
        return;
    Point local = convertPointFromView(event.locationInWindow(), nullptr);
    if (pointInRect(local, titleBarRect()) || w->isMovableByWindowBackground())
        w->performWindowDrag(event);
}

}
