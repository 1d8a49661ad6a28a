#include <kit/DATableRowView.h>
#include <platform/graphics/GraphicsContext.h>

namespace {

const ns::ColorRef& selectionColor()
{
    static const ns::ColorRef color = ns::Color::deviceRGB(0.2199, 0.4789, 0.9542, 1.0);
    return color;
}

}

void DATableRowView::drawSelectionInRect(ns::Rect dirtyRect)
{
    auto context = ns::GraphicsContext::current();
    if (!context)
        return;
    // NOTE: the colour is opaque, so filling over what lies beneath replaces it.
    context->setFillColor(selectionColor());
    context->fillRect(dirtyRect);
}

void DATableRowView::drawRect(ns::Rect dirtyRect)
{
    if (isSelected())
        TableRowView::drawRect(dirtyRect);
}
