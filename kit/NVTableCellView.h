#pragma once

#include <platform/ui/MapTable.h>
#include <platform/ui/TableCellView.h>

#include <memory>

// A cell view whose text fields turn white on a dark (selected) row and take back the colours they
// had when the colours were saved, at load, on any other style.
class NVTableCellView : public ns::TableCellView {
    NS_MAKEABLE_OBJECT(NVTableCellView, ns::TableCellView)
public:
    using LabelColors = ns::MapTable<ns::TextField, ns::Color>;

    using TableCellView::TableCellView;

    void awakeFromNib() override;
    void setBackgroundStyle(ns::BackgroundStyle style) override;

    // A new table of the direct subviews that are text fields, each with its text colour now.
    void saveTextFieldColors();
    void restoreLabelColors();
    void whiteoutLabels();

    std::shared_ptr<LabelColors> labelTextColors() const { return m_labelTextColors; }
    void setLabelTextColors(std::shared_ptr<LabelColors> colors) { m_labelTextColors = std::move(colors); }

private:
    std::shared_ptr<LabelColors> m_labelTextColors;
};
