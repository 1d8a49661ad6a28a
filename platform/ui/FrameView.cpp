#include <platform/Window.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/FrameView.h>

namespace ns {

namespace {

constexpr double kTitleFontSize = 13;

ColorRef defaultBackground()
{
    static const auto color = Color::calibratedWhite(0.93, 1);
    return color;
}

ColorRef titleBarColor()
{
    static const auto color = Color::calibratedWhite(0.88, 1);
    return color;
}

ColorRef titleBarLineColor()
{
    static const auto color = Color::calibratedWhite(0.72, 1);
    return color;
}

ColorRef titleColor()
{
    static const auto color = Color::calibratedWhite(0.25, 1);
    return color;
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

void FrameView::drawRect(Rect)
{
    auto w = window();
    auto context = GraphicsContext::current();
    if (!w || !context)
        return;
    context->setFillColor(w->backgroundColor() ? w->backgroundColor() : defaultBackground());
    context->fillRect(bounds());
    Rect bar = titleBarRect();
    if (isEmptyRect(bar))
        return;
    if (!w->titlebarAppearsTransparent()) {
        context->setFillColor(titleBarColor());
        context->fillRect(bar);
        context->setFillColor(titleBarLineColor());
        context->fillRect(makeRect(bar.minX(), bar.minY(), bar.width(), 1));
    }
    if (w->titleVisibility() == WindowTitleVisibility::Hidden || w->title().empty())
        return;
    TextAttributes attributes { Font::systemFontOfSize(kTitleFontSize), titleColor() };
    Size text = attributes.font.sizeOfText(w->title());
    context->drawText(w->title(), { bar.minX() + (bar.width() - text.width) / 2, bar.minY() + (bar.height() - text.height) / 2 }, attributes);
}

void FrameView::mouseDown(const Event&)
{
    // The title bar and, for a window movable by its background, the background move the window:
    // that is the desktop's to carry out; nothing passes on from here.
}

}
