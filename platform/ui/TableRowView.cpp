/*
 * Keeps a row's selected and emphasized flags and turns them into fills for the row and a
 * background style for its cell views. Setting a flag to the value it already has does nothing.
 * Cell views added later have no style from the row until handStyleToCellViews runs again.
 */
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/TableCellView.h>
#include <platform/ui/TableRowView.h>

namespace ns {

namespace {

const ColorRef& emphasizedSelectionColor()
{
    static const ColorRef color = Color::calibratedRGB(0.16, 0.42, 0.84, 1);
    return color;
}

const ColorRef& plainSelectionColor()
{
    static const ColorRef color = Color::calibratedWhite(0.84, 1);
    return color;
}

// Without a context or a colour nothing is drawn, which is how a row with no background stays
// clear. The saved state keeps this fill colour out of later drawing.
void fill(Rect rect, const ColorRef& color)
{
    auto context = GraphicsContext::current();
    if (!context || !color)
        return;
    context->saveGraphicsState();
    context->setFillColor(color);
    context->fillRect(rect);
    context->restoreGraphicsState();
}

}

void TableRowView::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setNeedsDisplay(true);
    handStyleToCellViews();
}

void TableRowView::setEmphasized(bool emphasized)
{
    if (emphasized == m_emphasized)
        return;
    m_emphasized = emphasized;
    // Emphasis shows only through a selection, so an unselected row just stores the flag for the
    // next setSelected.
    if (m_selected) {
        setNeedsDisplay(true);
        handStyleToCellViews();
    }
}

BackgroundStyle TableRowView::interiorBackgroundStyle() const
{
    return m_selected && m_emphasized ? BackgroundStyle::Emphasized : BackgroundStyle::Normal;
}

void TableRowView::setBackgroundColor(ColorRef color)
{
    m_backgroundColor = std::move(color);
    setNeedsDisplay(true);
}

void TableRowView::handStyleToCellViews()
{
    auto style = interiorBackgroundStyle();
    for (auto& subview : std::vector(subviews())) {
        if (auto cell = std::dynamic_pointer_cast<TableCellView>(subview))
            cell->setBackgroundStyle(style);
    }
}

void TableRowView::drawBackgroundInRect(Rect dirtyRect)
{
    // Cut to the bounds, so that a larger dirty rectangle does not paint over neighbouring rows.
    fill(intersectionRect(dirtyRect, bounds()), m_backgroundColor);
}

void TableRowView::drawSelectionInRect(Rect dirtyRect)
{
    fill(intersectionRect(dirtyRect, bounds()), m_emphasized ? emphasizedSelectionColor() : plainSelectionColor());
}

void TableRowView::drawRect(Rect dirtyRect)
{
    drawBackgroundInRect(dirtyRect);
    if (m_selected)
        drawSelectionInRect(dirtyRect);
}

}
