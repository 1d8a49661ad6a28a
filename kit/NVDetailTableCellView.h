/*
 * Adds a second label to the cell without any colour handling of its own: the base class whitens
 * it only when its colour table holds it, as for direct subviews at load.
 */
#pragma once

#include <kit/NVTableCellView.h>

// A whitening cell view with a second label for details.
class NVDetailTableCellView : public NVTableCellView {
    NS_MAKEABLE_OBJECT(NVDetailTableCellView, NVTableCellView)
public:
    using NVTableCellView::NVTableCellView;

    std::shared_ptr<ns::TextField> detailTextLabel() const { return m_detailTextLabel; }
    void setDetailTextLabel(std::shared_ptr<ns::TextField> label) { m_detailTextLabel = std::move(label); }

    bool setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object) override;

private:
    std::shared_ptr<ns::TextField> m_detailTextLabel;
};
