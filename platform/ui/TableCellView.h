#pragma once

#include <platform/ui/Cell.h>
#include <platform/ui/ImageView.h>
#include <platform/ui/TextField.h>
#include <platform/ui/View.h>

#include <memory>

namespace ns {

// The view of one row in one column: usually a text field and an image view, connected by the
// interface file (`textField`, `imageView`). The background style its row gives it goes on to
// every direct subview that is a control.
class TableCellView : public View {
    NS_MAKEABLE_OBJECT(TableCellView, View)
public:
    using View::View;

    std::shared_ptr<TextField> textField() const { return m_textField; }
    void setTextField(std::shared_ptr<TextField> field) { m_textField = std::move(field); }
    std::shared_ptr<ImageView> imageView() const { return m_imageView; }
    void setImageView(std::shared_ptr<ImageView> view) { m_imageView = std::move(view); }

    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    virtual void setBackgroundStyle(BackgroundStyle style);

    bool setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object) override;

private:
    std::shared_ptr<TextField> m_textField;
    std::shared_ptr<ImageView> m_imageView;
    BackgroundStyle m_backgroundStyle = BackgroundStyle::Normal;
};

}
