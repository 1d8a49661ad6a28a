#pragma once

#include <platform/ui/TableRowView.h>
#include <platform/ui/TextField.h>
#include <platform/ui/View.h>

#include <memory>

namespace ns {

// The view of one row in one column: usually a text field and an image view, connected by the
// interface file. The background style its row gives it goes on to every direct subview that
// takes one.
class TableCellView : public View {
    NS_MAKEABLE_OBJECT(TableCellView, View)
public:
    using View::View;

    std::shared_ptr<TextField> textField() const { return m_textField; }
    void setTextField(std::shared_ptr<TextField> field) { m_textField = std::move(field); }

    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    virtual void setBackgroundStyle(BackgroundStyle style);

    bool setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object) override;

private:
    std::shared_ptr<TextField> m_textField;
    BackgroundStyle m_backgroundStyle = BackgroundStyleLight;
};

}
