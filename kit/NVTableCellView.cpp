/*
 * Remembers the colours of its direct text-field subviews at load and swaps them for white on an
 * emphasized row. The table m_labelTextColors drives both directions; while there is none, style
 * changes leave the labels alone.
 */
#include <kit/NVTableCellView.h>

void NVTableCellView::awakeFromNib()
{
    TableCellView::awakeFromNib();
    saveTextFieldColors();
}

void NVTableCellView::setBackgroundStyle(ns::BackgroundStyle style)
{
    TableCellView::setBackgroundStyle(style);
    if (style == ns::BackgroundStyle::Emphasized)
        whiteoutLabels();
    else
        restoreLabelColors();
}

// Call this while the labels show their own colours: during a whiteout it would record white as
// the colour to go back to. Fields added later join only when it runs again.
void NVTableCellView::saveTextFieldColors()
{
    auto colors = LabelColors::mapTableWithKeyOptions(ns::MapTableStrongMemory, ns::MapTableCopyIn);
    for (auto& subview : subviews()) {
        if (auto field = std::dynamic_pointer_cast<ns::TextField>(subview))
            colors->setObject(field->textColor(), field);
    }
    m_labelTextColors = colors;
}

void NVTableCellView::restoreLabelColors()
{
    if (!m_labelTextColors)
        return;
    for (auto& field : m_labelTextColors->keys())
        field->setTextColor(m_labelTextColors->objectForKey(field));
}

void NVTableCellView::whiteoutLabels()
{
    if (!m_labelTextColors)
        return;
    static const ns::ColorRef white = ns::Color::calibratedWhite(1, 1);
    for (auto& field : m_labelTextColors->keys())
        field->setTextColor(white);
}
