#include <platform/ui/Box.h>
#include <platform/ui/ControlStyle.h>

namespace ns {

namespace {

const Font& titleFont()
{
    static const Font font = Font::boldSystemFontOfSize(11);
    return font;
}

}

void Box::setTitle(std::string title)
{
    if (title == m_title)
        return;
    m_title = std::move(title);
    setNeedsDisplay(true);
}

Rect Box::borderRect() const
{
    Rect rect = bounds();
    if (!m_title.empty())
        rect.size.height = std::max(0.0, rect.height() - titleFont().lineHeight() - 2);
    return rect;
}

void Box::drawRect(Rect dirtyRect)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    Rect border = borderRect();
    context->setFillColor(Color::calibratedWhite(0, 0.04));
    // Inside its 1-point border the box is its fill alone: a part redrawn there (a slider's knob
    // moving) is filled as a rectangle, with no rounded outline filled and stroked around the
    // clip; a point wider on each side, so that the clip alone makes the part's edges.
    if (Rect widened = insetRect(dirtyRect, -1, -1); rectLiesInsideRoundedRect(widened, insetRect(border, 1, 1), CornerRadius)) {
        context->fillRect(widened);
        return;
    }
    auto path = BezierPath::roundedRect(makeRect(border.minX() + 0.5, border.minY() + 0.5, border.width() - 1, border.height() - 1), CornerRadius, CornerRadius);
    path.setLineWidth(1);
    context->fillPath(path);
    context->setStrokeColor(Color::calibratedWhite(0, 0.15));
    context->strokePath(path);
    // The title sits above the border: a part redrawn inside the box (a slider's knob moving) does
    // not lay out its text again.
    Rect titleBand = makeRect(bounds().minX(), border.maxY(), bounds().width(), bounds().maxY() - border.maxY());
    if (!m_title.empty() && !isEmptyRect(intersectionRect(dirtyRect, titleBand)))
        context->drawText(m_title, { 6, border.maxY() + 1 }, TextAttributes { titleFont(), controlstyle::text(true) });
}

bool Box::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "title") {
        setTitle(text);
        return true;
    }
    return View::setInterfaceProperty(name, text);
}

}
