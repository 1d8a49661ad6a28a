#pragma once

#include <platform/ui/Button.h>
#include <platform/ui/TableCellView.h>

// A cell view with a button; its labels keep their colours on every row.
class NVButtonTableCellView : public ns::TableCellView {
    NS_MAKEABLE_OBJECT(NVButtonTableCellView, ns::TableCellView)
public:
    using TableCellView::TableCellView;

    std::shared_ptr<ns::Button> button() const { return m_button; }
    void setButton(std::shared_ptr<ns::Button> button) { m_button = std::move(button); }

    bool setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object) override;

private:
    std::shared_ptr<ns::Button> m_button;
};
